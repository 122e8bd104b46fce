/*
 * Pours money into a truck body while it stands in the trigger. Entering remembers the body and
 * starts Pour, which moves a portion from moneyCount to the body each physics step. Leaving,
 * disabling, a full or lost body, or an empty store all end in SwitchOff, which is harmless to
 * repeat.
 */
#include "game/levels/MoneyShower.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

TruckBody* BodyOf(const engine::Collider& other) {
  if (!other.CompareTag("TruckBody")) return nullptr;
  return other.gameObject().GetComponent<TruckBody>();
}

}  // namespace

void MoneyShower::Awake() { showerSound.Init(*this); }

void MoneyShower::OnDisable() { SwitchOff(); }

void MoneyShower::OnDestroy() { showerSound.Stop(); }

void MoneyShower::OnTriggerEnter(engine::Collider& other) {
  TruckBody* body = BodyOf(other);
  if (body == nullptr) return;
  _currentTruckBody = body;
  if (moneyCount > 0 && !body->IsFull()) SwitchOn();
}

void MoneyShower::OnTriggerExit(engine::Collider& other) {
  TruckBody* body = BodyOf(other);
  // Only the body being served can stop the shower; another one leaving is ignored.
  if (body == nullptr || body != _currentTruckBody.Get()) return;
  SwitchOff();
}

void MoneyShower::SwitchOn() {
  // Ends any earlier pour first, so two routines never draw on the store together.
  SwitchOff();
  _isEnable = true;
  _showerRoutine = StartRoutine(Pour());
  // If the routine could not start, the flag is dropped before anything is reported, so no "off"
  // follows without an "on".
  if (!_showerRoutine) {
    _isEnable = false;
    return;
  }
  showerSound.PlayFrequently(0.0f);
  SetActiveIfSet(activateOnEnable, true);
  Report("on");
}

void MoneyShower::SwitchOff() {
  // The earlier state is kept so that "off" is reported once, though this runs on each disable as
  // well.
  const bool wasOn = _isEnable;
  _isEnable = false;
  showerSound.Stop();
  StopRoutine(_showerRoutine);
  SetEmission(false);
  SetActiveIfSet(activateOnEnable, false);
  if (wasOn) Report("off");
}

engine::Routine MoneyShower::Pour() {
  co_await engine::WaitSeconds(enableDelay);
  SetEmission(true);
  // In float, as the step is kept: 500 a second at 0.02 s is 10, not 9.
  const float rate = static_cast<float>(moneyInSecond) * Ctx().time().fixedDeltaTime();
  int step = std::min(std::max(static_cast<int>(rate), 0), moneyCount);
  while (true) {
    TruckBody* body = LiveBody();
    if (moneyCount <= 0 || body == nullptr || body->IsFull()) {
      SwitchOff();
      co_return;
    }
    // The portion is limited by what is left and by the body's room: with a step of 10 and 4 left,
    // at most 4 are moved.
    step = body->ClampByCapacity(std::min(step, moneyCount));
    moneyCount -= step;
    body->AddMoney(step);
    // The body gets the last portion before "empty" is reported; the shower itself switches off on
    // the next pass.
    if (moneyCount == 0) {
      SetActiveIfSet(noMoneyObject, true);
      Report("empty");
    }
    co_await engine::NextPhysicsStep();
  }
}

// Checked on each pass, because the body may be destroyed or deactivated without a trigger exit.
TruckBody* MoneyShower::LiveBody() const {
  TruckBody* body = _currentTruckBody.Get();
  if (body == nullptr || !body->IsAlive() || !body->gameObject().activeInHierarchy()) {
    return nullptr;
  }
  return body;
}

void MoneyShower::SetEmission(bool on) const {
  if (showerPS) showerPS->SetEmissionEnabled(on);
}

void MoneyShower::Report(const char* state) const {
  RunEvents::Report(*this, "shower", {{"name", name()}, {"state", state}, {"left", moneyCount}});
}

}  // namespace towline
