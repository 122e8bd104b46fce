#include "game/truck/TriggerModule.h"

#include <algorithm>
#include <string>

#include "game/levels/BaseTrigger.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "game/truck/CollectableCar.h"

namespace towline {
namespace {

constexpr std::string_view kStaticCarTag = "StaticCar";

void WarnMissing(const engine::Collider& other, std::string_view component) {
  other.Ctx().log().Warning("Trigger: " + other.gameObject().name() + " is tagged \"" +
                            other.tag() + "\" but has no " + std::string(component));
}

}  // namespace

// ---- TriggerModule ----

const TriggerModule::Row TriggerModule::kEnterRows[] = {
    {"Obstacle", &TriggerModule::EnterObstacle},
    {"SpeedUp", &TriggerModule::EnterSpeedUp},
    {"TutorialCar", &TriggerModule::EnterTutorialCar},
    {"SwitchPath", &TriggerModule::EnterSwitchPath},
    {"StopBeforeSwitch", &TriggerModule::EnterStopBeforeSwitch},
    {"PauseAutoMove", &TriggerModule::EnterPauseAutoMove},
    {"Hummock", &TriggerModule::EnterHummock},
    {"NPCPickup", &TriggerModule::EnterPickupNPC},
    {"NPCDrop", &TriggerModule::EnterDropNPC},
};

const TriggerModule::Row TriggerModule::kExitRows[] = {
    {"NPCPickup", &TriggerModule::ExitPickupNPC},
    {"NPCDrop", &TriggerModule::ExitDropNPC},
};

void TriggerModule::ResetModule() {
  _isEnterYardstick = false;
  _isActive = true;
}

void TriggerModule::Dispatch(TriggerModule& module, const Row* first, const Row* last,
                             engine::Collider& other) {
  if (!module._isActive) return;
  const Row* row =
      std::find_if(first, last, [&other](const Row& r) { return other.CompareTag(r.tag); });
  if (row != last) (module.*(row->handler))(other);
}

void TriggerModule::OnTriggerEnter(engine::Collider& other) {
  Dispatch(*this, std::begin(kEnterRows), std::end(kEnterRows), other);
}

void TriggerModule::OnTriggerExit(engine::Collider& other) {
  Dispatch(*this, std::begin(kExitRows), std::end(kExitRows), other);
}

template <class T>
T* TriggerModule::Find(const engine::Collider& other, std::string_view name) const {
  T* found = other.GetComponent<T>();
  if (found == nullptr) WarnMissing(other, name);
  return found;
}

void TriggerModule::EnterObstacle(engine::Collider& other) {
  if (Obstacle* obstacle = Find<Obstacle>(other, "Obstacle")) OnEnterObstacle.Invoke(*obstacle);
  OnCrashObstacle.Invoke(other.ClosestPointOnBounds(transform().position()));
}

void TriggerModule::EnterSpeedUp(engine::Collider& other) {
  if (auto* zone = Find<SpeedUpTrigger>(other, "SpeedUpTrigger"))
    OnEnterSpeedUp.Invoke(zone->SpeedMultiplicator());
}

void TriggerModule::EnterTutorialCar(engine::Collider& other) {
  if (auto* car = Find<TutorialCar>(other, "TutorialCar")) OnEnterTutorialCar.Invoke(*car);
}

void TriggerModule::EnterSwitchPath(engine::Collider& other) {
  if (auto* fork = Find<SwitchPathTrigger>(other, "SwitchPathTrigger"))
    OnEnterSwitchPath.Invoke(*fork);
}

void TriggerModule::EnterStopBeforeSwitch(engine::Collider& other) {
  auto* stop = Find<StopBeforeSwitch>(other, "StopBeforeSwitch");
  if (stop == nullptr) return;
  stop->Trigger();
  if (stop->IsNeedStop()) OnEnterStopTrigger.Invoke(stop->StopTime());
}

void TriggerModule::EnterPauseAutoMove(engine::Collider& other) {
  if (auto* pause = Find<PauseAutoMoveTrigger>(other, "PauseAutoMoveTrigger"))
    OnEnterPauseAutoMove.Invoke(*pause);
}

void TriggerModule::EnterHummock(engine::Collider& other) {
  if (auto* bump = Find<Hummock>(other, "Hummock")) OnEnterHummock.Invoke(*bump);
}

void TriggerModule::EnterPickupNPC(engine::Collider& other) {
  if (auto* stop = Find<NPCPickupTrigger>(other, "NPCPickupTrigger"))
    OnEnterPickupNPCTrigger.Invoke(*stop);
}

void TriggerModule::EnterDropNPC(engine::Collider& other) {
  if (auto* stop = Find<NPCDropTrigger>(other, "NPCDropTrigger"))
    OnEnterDropNPCTrigger.Invoke(*stop);
}

void TriggerModule::ExitPickupNPC(engine::Collider& other) {
  if (auto* stop = Find<NPCPickupTrigger>(other, "NPCPickupTrigger"))
    OnExitPickupNPCTrigger.Invoke(*stop);
}

void TriggerModule::ExitDropNPC(engine::Collider& other) {
  if (auto* stop = Find<NPCDropTrigger>(other, "NPCDropTrigger"))
    OnExitDropNPCTrigger.Invoke(*stop);
}

// ---- CarCollectTriggerModule ----

CollectableCar* CarCollectTriggerModule::CarOf(const engine::Collider& other, bool warn) const {
  if (!other.CompareTag(kStaticCarTag)) return nullptr;
  auto* car = other.GetComponentInParent<CollectableCar>();
  if (car == nullptr && warn) WarnMissing(other, "CollectableCar");
  return car;
}

void CarCollectTriggerModule::OnTriggerEnter(engine::Collider& other) {
  CollectableCar* car = CarOf(other, true);
  if (car == nullptr) return;
  std::erase_if(_allCollectableCars, [](const engine::Ref<CollectableCar>& c) { return !c; });
  _allCollectableCars.emplace_back(car);
  OnEnterCar.Invoke(*car);
}

void CarCollectTriggerModule::OnTriggerExit(engine::Collider& other) {
  if (CollectableCar* car = CarOf(other, false)) OnExitCar.Invoke(*car);
}

bool CarCollectTriggerModule::WasEnterCar(const CollectableCar& car) const {
  return std::any_of(_allCollectableCars.begin(), _allCollectableCars.end(),
                     [&car](const engine::Ref<CollectableCar>& c) { return c.Get() == &car; });
}

std::size_t CarCollectTriggerModule::EnteredCount() const {
  return static_cast<std::size_t>(
      std::count_if(_allCollectableCars.begin(), _allCollectableCars.end(),
                    [](const engine::Ref<CollectableCar>& c) { return static_cast<bool>(c); }));
}

}  // namespace towline
