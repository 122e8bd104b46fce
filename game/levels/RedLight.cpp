/*
 * Releases traffic sensors, paces light animators and turns trigger contacts into light changes or
 * events. Sensors enter and leave a RedLight's list through AddTrigger and RemoveTrigger, and
 * Deactivate calls back into the live ones. The other three classes work independently of that
 * list, on their own animators, scene objects or event.
 */
#include "game/levels/RedLight.h"

#include <algorithm>
#include <string>

#include "engine/core/Context.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/DynamicObstacle.h"

namespace towline {

void RedLight::AddTrigger(DynamicObstacleTrigger& trigger) {
  // A sensor is kept once, so a single RemoveTrigger is enough to drop it.
  if (std::find(_triggers.begin(), _triggers.end(), &trigger) != _triggers.end()) return;
  _triggers.emplace_back(trigger);
}

void RedLight::RemoveTrigger(DynamicObstacleTrigger& trigger) {
  const auto it = std::find(_triggers.begin(), _triggers.end(), &trigger);
  if (it != _triggers.end()) _triggers.erase(it);
}

std::vector<DynamicObstacleTrigger*> RedLight::Triggers() const { return LiveTargets(_triggers); }

void RedLight::Deactivate() {
  // A release may start cars whose sensors then change this list.
  const std::vector<DynamicObstacleTrigger*> live = Triggers();
  RunEvents::Report(*this, "light",
                    {{"zone", gameObject().name()}, {"cars", static_cast<int>(live.size())}});
  // A release may also destroy this zone, so `self` is checked before each step. The loop walks a
  // copy of the references, not the raw pointers in `live`, because only a reference can show that
  // an earlier release destroyed a later sensor.
  const engine::Ref<RedLight> self(this);
  for (const auto& trigger : std::vector<engine::Ref<DynamicObstacleTrigger>>(_triggers)) {
    if (!self.IsAlive()) return;
    if (trigger.IsAlive()) trigger->RemoveRedLight(*this);
  }
}

void SetTrafficLight::Start() {
  WriteSpeed("redSpeed", durationRed);
  WriteSpeed("greenSpeed", durationGreen);
}

void SetTrafficLight::SetDurationRed(float duration) { WriteSpeed("redSpeed", duration); }

void SetTrafficLight::SetDurationGreen(float duration) { WriteSpeed("greenSpeed", duration); }

void SetTrafficLight::WriteSpeed(std::string_view parameter, float duration) {
  // Not `duration <= 0`: NaN is refused too.
  if (!(duration > 0.0f)) {
    Ctx().log().Error("SetTrafficLight " + gameObject().name() + ": " + std::string(parameter) +
                      " needs a duration above 0");
    // The animator keeps whatever speed it had before.
    return;
  }
  if (engine::Animator* animator = trafficAnimator.Get()) {
    // A duration of 4 seconds writes 0.25, at which a clip one second long lasts 4 seconds.
    animator->SetFloat(parameter, 1.0f / duration);
  }
}

// The two switch triggers are opposites: enabling the secondary road turns the main road's trigger
// off and its own on. Unset references are skipped, so a light may have only some of these parts.
void SetTrafficLight::EnableSecondaryRoad(bool enable) {
  if (engine::Animator* animator = trafficAnimator.Get()) animator->SetEnabled(enable);
  for (const auto& visual : _secondaryRoadVisualObjects) {
    if (visual) visual->SetActive(enable);
  }
  if (_mainRoadSwitchTrigger) _mainRoadSwitchTrigger->SetActive(!enable);
  if (_secondaryRoadSwitchTrigger) _secondaryRoadSwitchTrigger->SetActive(enable);
}

void Semafor::OnTriggerEnter(engine::Collider& other) { SetGreen(other, false); }

void Semafor::OnTriggerExit(engine::Collider& other) { SetGreen(other, true); }

// Enter passes false and exit passes true, so the latest "Obstacle" contact decides the colour.
void Semafor::SetGreen(const engine::Collider& other, bool green) {
  if (!other.CompareTag("Obstacle")) return;
  if (engine::Animator* animator = semaforAnimator.Get()) animator->SetBool("isGreen", green);
}

void FrontObstacleTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag("Car")) OnEnterCar.Invoke();
}

// Acts on the whole game object, not on this component alone.
void FrontObstacleTrigger::Restart() {
  gameObject().SetActive(false);
  gameObject().SetActive(true);
}

}  // namespace towline
