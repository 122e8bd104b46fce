/*
 * Decides whether the truck stops before a fork and keeps a pause point in step with the fork's
 * state. Awake checks the references and loads the shared fork flag. Trigger then picks the rules
 * that IsNeedStop and StopTime read, so the first-fork rules show only after it has run.
 * SetupPauseAutoMoveTrigger starts a loop that switches the pause collider until Activate stops
 * it.
 */
#include "game/levels/StopBeforeSwitch.h"

#include <string>
#include <vector>

#include "engine/data/KeyValueStore.h"
#include "game/foundation/Statics.h"

namespace towline {
namespace {

constexpr const char* kSawSwitcherKey = "sawSwitcher";

// Held by the engine context rather than in a C++ static, so separate contexts do not share the
// flag.
struct ForkState : engine::Service {
  explicit ForkState(engine::Context&) {}
  bool gotCaught = false;
};

}  // namespace

bool StopBeforeSwitch::s_gotCaught(engine::Context& context) {
  return context.Get<ForkState>().gotCaught;
}

void StopBeforeSwitch::SetGotCaught(engine::Context& context, bool value) {
  context.Get<ForkState>().gotCaught = value;
}

void StopBeforeSwitch::CheckSawSwitcher(engine::Context& context) {
  if (s_gotCaught(context)) {
    context.Get<engine::KeyValueStore>().SetInt(kSawSwitcherKey, 1);
  }
}

bool StopBeforeSwitch::s_gotCaught() {
  return OnRunning("StopBeforeSwitch::s_gotCaught",
                   [](engine::Context& c) { return s_gotCaught(c); });
}

void StopBeforeSwitch::SetGotCaught(bool value) {
  OnRunning("StopBeforeSwitch::SetGotCaught",
            [value](engine::Context& c) { SetGotCaught(c, value); });
}

void StopBeforeSwitch::CheckSawSwitcher() {
  OnRunning("StopBeforeSwitch::CheckSawSwitcher", [](engine::Context& c) { CheckSawSwitcher(c); });
}

void StopBeforeSwitch::Awake() {
  engine::Context& context = Ctx();
  // Each stop point that awakes overwrites the shared flag with the stored value, so a fork met
  // but not yet stored by CheckSawSwitcher reads as unmet again.
  SetGotCaught(context, context.Get<engine::KeyValueStore>().GetInt(kSawSwitcherKey, 0) == 1);
  _currentSettings = defaultSwitcherSettings;
  std::vector<std::string> missing;
  if (!switchPathTrigger) missing.push_back("switchPathTrigger");
  if (!pauseAutoMoveTrigger) missing.push_back("pauseAutoMoveTrigger");
  if (!missing.empty()) {
    std::string names = missing[0];
    if (missing.size() > 1) names += ", " + missing[1];
    Ctx().log().Error("StopBeforeSwitch " + gameObject().name() + " misses " + names +
                      " and stays inert");
    _inert = true;
    return;
  }
  // Until the fork first raises OnGeneratePath this holds the opposite of `isTruePath`; each event
  // then copies the flag as it is.
  _isActiveTruePath = !switchPathTrigger->isTruePath;
  switchPathTrigger->OnGeneratePath.Add(*this, [this] {
    if (switchPathTrigger) _isActiveTruePath = switchPathTrigger->isTruePath;
  });
}

bool StopBeforeSwitch::IsNeedStop() const {
  if (!Ready()) {
    return false;
  }
  // With only `stopOnTruePath` set, the answer is true while the fork is on its true path and
  // false otherwise; with both set it is true either way.
  const bool onTruePath = switchPathTrigger->IsMoveTruePath();
  return (_currentSettings.stopOnTruePath && onTruePath) ||
         (_currentSettings.stopOnFalsePath && !onTruePath);
}

void StopBeforeSwitch::Trigger() {
  if (!Ready()) {
    return;
  }
  const bool firstFork = !s_gotCaught(Ctx());
  firstSwitcherObjects.SetActive(firstFork);
  if (firstFork) {
    // Setting the flag makes a second Trigger hide the hint, but `_currentSettings` is not put
    // back and keeps the first-fork rules.
    SetGotCaught(Ctx(), true);
    _currentSettings = firstSwitcherSettings;
  }
}

void StopBeforeSwitch::Activate() {
  if (_inert) {
    return;
  }
  _wasActivate = true;
  // The pause collider stays as the loop last left it.
  StopRoutine(_setupPauseAutoMoveTriggerRoutine);
}

void StopBeforeSwitch::SetupPauseAutoMoveTrigger(bool carOnTruePath) {
  if (!Ready()) {
    return;
  }
  // Two loops with different `carOnTruePath` values would switch the same collider against each
  // other.
  StopRoutine(_setupPauseAutoMoveTriggerRoutine);
  _setupPauseAutoMoveTriggerRoutine = StartRoutine(PausePoint(carOnTruePath));
}

engine::Routine StopBeforeSwitch::PausePoint(bool carOnTruePath) {
  if (pauseAutoMoveTrigger) pauseAutoMoveTrigger->SetActive(false);
  while (true) {
    co_await engine::NextFrame();
    if (!switchPathTrigger || !pauseAutoMoveTrigger) co_return;
    // With `carOnTruePath` true, the collider is on while the fork is set to the other path and
    // goes off once the fork matches, which ends a pause that waits in OnDeactivateCollider mode.
    pauseAutoMoveTrigger->SetActive(switchPathTrigger->IsMoveTruePath() != carOnTruePath);
  }
}

}  // namespace towline
