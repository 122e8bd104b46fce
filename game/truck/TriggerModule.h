// The truck's trigger volumes. A `TriggerModule` (side or front) turns each
// road object it touches into a typed callback chosen by the collider's tag
// (exact, case-sensitive); a `CarCollectTriggerModule` (left or right) reports
// parked cars tagged "StaticCar". The modules decide nothing themselves.
//
// The active flag and the tag are read as each event is dispatched, so an
// obstacle crashed (re-tagged) by the first of two volumes meeting it in one
// step is ignored by the second. A tag whose component is missing raises
// nothing but one warning, except that "Obstacle" still gives its crash
// point. The crusher is reported once, at its first contact, until the
// module is reset. A gift box's exit is raised for its tag alone, without
// its component.
//
// A parked car's component is looked up from the collider's object upwards,
// since its "StaticCar" collider sits on a child of the car. The list of
// cars met holds weak handles: a freed car drops out, so a new car at its
// address was never met.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace towline {

class Obstacle;
class Hummock;
class SpeedUpTrigger;
class TutorialCar;
class SwitchPathTrigger;
class PauseAutoMoveTrigger;
class NPCPickupTrigger;
class NPCDropTrigger;
class Yardstick;
class GiftBox;
class BarrierPassTrigger;
class PileOfCashTrigger;
class CollectableCar;

class TriggerModule : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Event<Obstacle&> OnEnterObstacle;
  engine::Event<engine::Vector3> OnCrashObstacle;
  engine::Event<float> OnEnterSpeedUp;
  engine::Event<Yardstick&> OnEnterYardstick;
  engine::Event<TutorialCar&> OnEnterTutorialCar;
  engine::Event<BarrierPassTrigger&> OnEnterBarrierTrigger;
  engine::Event<BarrierPassTrigger&> OnExitBarrierTrigger;
  engine::Event<PileOfCashTrigger&> OnEnterPileOfCashTrigger;
  engine::Event<NPCPickupTrigger&> OnEnterPickupNPCTrigger;
  engine::Event<NPCPickupTrigger&> OnExitPickupNPCTrigger;
  engine::Event<NPCDropTrigger&> OnEnterDropNPCTrigger;
  engine::Event<NPCDropTrigger&> OnExitDropNPCTrigger;
  engine::Event<SwitchPathTrigger&> OnEnterSwitchPath;
  engine::Event<GiftBox&> OnEnterGiftBox;
  engine::Event<PauseAutoMoveTrigger&> OnEnterPauseAutoMove;
  engine::Event<float> OnEnterStopTrigger;
  engine::Event<> OnExitGiftBox;
  engine::Event<Hummock&> OnEnterHummock;

  bool IsEnterYardstick() const { return _isEnterYardstick; }
  bool IsActive() const { return _isActive; }
  void ResetModule();
  void SetActive(bool isActive) { _isActive = isActive; }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Every tag the truck's triggers answer to (the data check's known tags).
  static std::vector<std::string_view> Tags();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  using Handler = void (TriggerModule::*)(engine::Collider&);
  struct Row {
    std::string_view tag;
    Handler handler;
  };
  static const Row kEnterRows[];
  static const Row kExitRows[];

  static void Dispatch(TriggerModule& module, const Row* first, const Row* last,
                       engine::Collider& other);
  // The component T of the collider's object, or null with a warning.
  template <class T>
  T* Find(const engine::Collider& other) const;
  // Raises `event` with the collider's T, when it has one.
  template <class T, engine::Event<T&> TriggerModule::*event>
  void Raise(engine::Collider& other);

  void EnterObstacle(engine::Collider& other);
  void EnterSpeedUp(engine::Collider& other);
  void EnterStopBeforeSwitch(engine::Collider& other);
  void EnterYardstick(engine::Collider& other);
  void ExitGiftBox(engine::Collider& other);

  bool _isEnterYardstick = false;
  bool _isActive = true;
};

class CarCollectTriggerModule : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Event<CollectableCar&> OnEnterCar;
  engine::Event<CollectableCar&> OnExitCar;

  void Init() { _allCollectableCars.clear(); }
  bool WasEnterCar(const CollectableCar& car) const;
  // Cars met since the last `Init`, once per entry, freed ones left out.
  std::size_t EnteredCount() const;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  CollectableCar* CarOf(const engine::Collider& other, bool warn) const;

  std::vector<engine::Ref<CollectableCar>> _allCollectableCars;
};

}  // namespace towline
