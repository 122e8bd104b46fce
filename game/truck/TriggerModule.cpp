/*
 * Routes trigger contacts to typed events. For a TriggerModule, Dispatch looks up the collider's
 * tag in the enter or exit table and calls that row's handler, which finds the component and
 * raises the event. A CarCollectTriggerModule skips the tables: it accepts a single tag and keeps
 * a list of the cars that entered, which its queries read. To answer a new tag, add a row to a
 * table; Tags then lists it too.
 */
#include "game/truck/TriggerModule.h"

#include <algorithm>
#include <string>

#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/GiftBox.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "game/levels/Yardstick.h"
#include "game/truck/CollectableCar.h"

namespace towline {
namespace {

constexpr std::string_view kStaticCarTag = "StaticCar";

void WarnMissing(const engine::Collider& other) {
  other.Ctx().log().Warning("Trigger: " + other.gameObject().name() + " is tagged \"" +
                            other.tag() + "\" but lacks the component of that tag");
}

}  // namespace

// ---- TriggerModule ----

template <class T>
T* TriggerModule::Find(const engine::Collider& other) const {
  T* found = other.GetComponent<T>();
  if (found == nullptr) WarnMissing(other);
  return found;
}

// The event is a template argument, so each pairing of component and event becomes a member
// function of its own that fits the plain Handler pointer in a row.
template <class T, engine::Event<T&> TriggerModule::*event>
void TriggerModule::Raise(engine::Collider& other) {
  if (T* found = Find<T>(other)) (this->*event).Invoke(*found);
}

// The first row with a matching tag wins, so a tag repeated within one table would never reach its
// second row.
const TriggerModule::Row TriggerModule::kEnterRows[] = {
    {"Obstacle", &TriggerModule::EnterObstacle},
    {"SpeedUp", &TriggerModule::EnterSpeedUp},
    {"TutorialCar", &TriggerModule::Raise<TutorialCar, &TriggerModule::OnEnterTutorialCar>},
    {"SwitchPath", &TriggerModule::Raise<SwitchPathTrigger, &TriggerModule::OnEnterSwitchPath>},
    {"GiftBox", &TriggerModule::Raise<GiftBox, &TriggerModule::OnEnterGiftBox>},
    {"StopBeforeSwitch", &TriggerModule::EnterStopBeforeSwitch},
    {"PauseAutoMove",
     &TriggerModule::Raise<PauseAutoMoveTrigger, &TriggerModule::OnEnterPauseAutoMove>},
    {"Hummock", &TriggerModule::Raise<Hummock, &TriggerModule::OnEnterHummock>},
    {"NPCPickup", &TriggerModule::Raise<NPCPickupTrigger, &TriggerModule::OnEnterPickupNPCTrigger>},
    {"NPCDrop", &TriggerModule::Raise<NPCDropTrigger, &TriggerModule::OnEnterDropNPCTrigger>},
    {"Yardstick", &TriggerModule::EnterYardstick},
    {"BarrierPass",
     &TriggerModule::Raise<BarrierPassTrigger, &TriggerModule::OnEnterBarrierTrigger>},
    {"PileOfCash",
     &TriggerModule::Raise<PileOfCashTrigger, &TriggerModule::OnEnterPileOfCashTrigger>},
};

// Tags without a row here are ignored on exit.
const TriggerModule::Row TriggerModule::kExitRows[] = {
    {"BarrierPass",
     &TriggerModule::Raise<BarrierPassTrigger, &TriggerModule::OnExitBarrierTrigger>},
    {"NPCPickup", &TriggerModule::Raise<NPCPickupTrigger, &TriggerModule::OnExitPickupNPCTrigger>},
    {"NPCDrop", &TriggerModule::Raise<NPCDropTrigger, &TriggerModule::OnExitDropNPCTrigger>},
    {"GiftBox", &TriggerModule::ExitGiftBox},
};

void TriggerModule::ExitGiftBox(engine::Collider&) { OnExitGiftBox.Invoke(); }

void TriggerModule::EnterYardstick(engine::Collider& other) {
  if (_isEnterYardstick) return;
  Yardstick* yardstick = Find<Yardstick>(other);
  if (yardstick == nullptr) return;
  // Set only once the component is found, so a wrongly tagged collider does not use up the one
  // report, and before the event, so a contact made from inside a listener is ignored.
  _isEnterYardstick = true;
  OnEnterYardstick.Invoke(*yardstick);
}

// Tags found in both tables appear twice: 1 + 13 + 4 gives 18 entries for 14 different tags. The
// views point at string literals, so they stay valid.
std::vector<std::string_view> TriggerModule::Tags() {
  std::vector<std::string_view> tags{kStaticCarTag};
  for (const Row& r : kEnterRows) tags.push_back(r.tag);
  for (const Row& r : kExitRows) tags.push_back(r.tag);
  return tags;
}

void TriggerModule::ResetModule() {
  _isEnterYardstick = false;
  _isActive = true;
}

void TriggerModule::Dispatch(TriggerModule& module, const Row* first, const Row* last,
                             engine::Collider& other) {
  // Exits are dropped as well, so a module switched off while something is inside it never reports
  // that exit.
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

void TriggerModule::EnterObstacle(engine::Collider& other) {
  if (auto* obstacle = Find<Obstacle>(other)) OnEnterObstacle.Invoke(*obstacle);
  // Raised after OnEnterObstacle, whose listeners have therefore already run, and measured from
  // this module's own position.
  OnCrashObstacle.Invoke(other.ClosestPointOnBounds(transform().position()));
}

void TriggerModule::EnterSpeedUp(engine::Collider& other) {
  if (auto* zone = Find<SpeedUpTrigger>(other)) OnEnterSpeedUp.Invoke(zone->SpeedMultiplicator());
}

void TriggerModule::EnterStopBeforeSwitch(engine::Collider& other) {
  auto* stop = Find<StopBeforeSwitch>(other);
  if (stop == nullptr) return;
  // The stop is told of every contact, even one that needs no halt, and its answers are read only
  // afterwards.
  stop->Trigger();
  if (stop->IsNeedStop()) OnEnterStopTrigger.Invoke(stop->StopTime());
}

// ---- CarCollectTriggerModule ----

CollectableCar* CarCollectTriggerModule::CarOf(const engine::Collider& other, bool warn) const {
  // Other tags are passed over silently; only a parked car's tag without its component is worth a
  // warning. Exits ask for none, so one visit does not warn twice.
  if (!other.CompareTag(kStaticCarTag)) return nullptr;
  auto* car = other.GetComponentInParent<CollectableCar>();
  if (car == nullptr && warn) WarnMissing(other);
  return car;
}

void CarCollectTriggerModule::OnTriggerEnter(engine::Collider& other) {
  CollectableCar* car = CarOf(other, true);
  if (car == nullptr) return;
  // Entries of freed cars are dropped at each entry, which keeps the list from growing with dead
  // handles.
  std::erase_if(_allCollectableCars, [](const engine::Ref<CollectableCar>& c) { return !c; });
  // Added before the event, so a listener that asks WasEnterCar gets true. A car that enters again
  // is added again.
  _allCollectableCars.emplace_back(car);
  OnEnterCar.Invoke(*car);
}

void CarCollectTriggerModule::OnTriggerExit(engine::Collider& other) {
  // The car stays in the list after it leaves, so WasEnterCar means "has entered since Init", not
  // "is inside now".
  if (CollectableCar* car = CarOf(other, false)) OnExitCar.Invoke(*car);
}

bool CarCollectTriggerModule::WasEnterCar(const CollectableCar& car) const {
  return std::any_of(_allCollectableCars.begin(), _allCollectableCars.end(),
                     [&car](const engine::Ref<CollectableCar>& c) { return c.Get() == &car; });
}

// Cars may be freed after the last entry cleared the list, so live handles are counted afresh. If
// one car entered twice and another once before being freed, the result is 2.
std::size_t CarCollectTriggerModule::EnteredCount() const {
  return static_cast<std::size_t>(
      std::count_if(_allCollectableCars.begin(), _allCollectableCars.end(),
                    [](const engine::Ref<CollectableCar>& c) { return static_cast<bool>(c); }));
}

}  // namespace towline
