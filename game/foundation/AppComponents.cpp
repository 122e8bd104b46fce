/*
 * Small components that set frame pacing, keep an object across scene loads, log enabling and
 * disabling, and run timed actions.
 */
#include "game/foundation/AppComponents.h"

#include "engine/data/SceneManager.h"

namespace towline {

void ApplicationController::Awake() {
  engine::Application& app = Ctx().app();
  app.vSyncCount = 1;
  app.targetFrameRate = 60;
}

void DontDestroy::Start() { Ctx().Get<engine::SceneManager>().DontDestroyOnLoad(gameObject()); }

void DebugEnable::OnEnable() { Ctx().log().Error("DebugEnable:: " + name() + "    enabled"); }
void DebugEnable::OnDisable() { Ctx().log().Error("DebugEnable:: " + name() + "    disabled"); }

void CustomEditorTimer::Fire(ActivateType moment) {
  if (moment == ActivateType::Destroy || IsDestroyed() || !gameObject().activeInHierarchy()) {
    return;
  }
  for (std::size_t i = 0; i < actions.size(); ++i) {
    // activateType is a set of bits, so one entry can answer several moments, each starting its
    // own wait.
    if ((actions[i].activateType & Flag(moment)) != 0) {
      StartRoutine(Wait(i, actions[i].time));
    }
  }
}

// Takes an index because a reference into the list could dangle if the list changed during the
// wait.
engine::Routine CustomEditorTimer::Wait(std::size_t index, float seconds) {
  co_await engine::WaitSeconds(seconds);
  // The list may have been changed in the meantime.
  if (index < actions.size()) {
    actions[index].eventOnTimeOut.Invoke(Ctx());
  }
}

}  // namespace towline
