/*
 * Drives the loading bar through a timed delay and then through the scene load. Awake starts
 * LoadRoutine, which either loads directly or polls a background operation each frame. EndLoad is
 * the common exit of the background path, reached from the routine or from OnDestroy.
 */
#include "game/levels/SceneSwitch.h"

#include <algorithm>

#include "game/foundation/RunEvents.h"

namespace towline {

SceneSwitch::Shares SceneSwitch::SharesOf(float delay, float approximateLoadingTime) {
  const float sum = delay + approximateLoadingTime;
  // A delay of 1 and a loading time of 3 give shares of 0.25 and 0.75. The negated test also sends
  // a NaN sum to the default shares.
  if (!(sum > 0.0f)) return {};
  return {delay / sum, approximateLoadingTime / sum};
}

float SceneSwitch::LoadBar(Shares shares, float progress) {
  if (shares.load == 0.0f) return std::clamp(shares.delay, 0.0f, 1.0f);
  // With shares 0.25 and 0.75, progress 0.5 gives 0.25 + 0.45 / 0.75 = 0.85; from about 0.625 on
  // the clamp holds the bar at 1.
  return std::clamp(shares.delay + progress * 0.9f / shares.load, 0.0f, 1.0f);
}

void SceneSwitch::Awake() {
  _progressbarModule.Init(0.0f, 0.0f, 1.0f);
  StartRoutine(LoadRoutine());
}

void SceneSwitch::OnDestroy() { EndLoad(); }

engine::Routine SceneSwitch::LoadRoutine() {
  const Shares shares = SharesOf(Delay, _approximateLoadingTime);
  Report("delay");
  _progressbarModule.SetValue(shares.delay, Delay, engine::Ease::Linear);
  _bar = shares.delay;
  co_await engine::WaitSeconds(Delay);
  auto& scenes = Ctx().Get<engine::SceneManager>();
  if (!isAsync) {
    Report("load");
    if (scenes.LoadScene(gameSceneIndex)) Report("done");
    co_return;
  }
  scenes.backgroundLoadingPriority = engine::ThreadPriority::High;
  // Set before the load is requested, so that EndLoad restores the priority even when no operation
  // comes back.
  _loading = true;
  _operation = scenes.LoadSceneAsync(gameSceneIndex);
  if (!_operation) {
    EndLoad();
    co_return;
  }
  SetBar(LoadBar(shares, _operation->progress()));
  Report("load");
  while (!_operation->isDone()) {
    co_await engine::NextFrame();
    if (_operation->isDone()) break;
    SetBar(LoadBar(shares, _operation->progress()));
  }
  EndLoad();
}

void SceneSwitch::SetBar(float value) {
  _bar = value;
  _progressbarModule.SetValue(value);
}

void SceneSwitch::EndLoad() {
  // Lets only the first call through, so "done" is not reported twice when OnDestroy follows the
  // routine's end.
  if (!_loading) return;
  _loading = false;
  Ctx().Get<engine::SceneManager>().backgroundLoadingPriority = engine::ThreadPriority::BelowNormal;
  if (_operation && _operation->isDone() && !_operation->failed()) Report("done");
}

void SceneSwitch::Report(const char* phase) {
  RunEvents::Report(*this, "boot", {{"phase", phase}, {"bar", _bar}});
}

}  // namespace towline
