// Traffic lights and the sensors that tie them to the moving traffic.
//
// - `RedLight` sits on a zone collider tagged "redLight" and keeps the
//   traffic sensors inside it; `Deactivate` releases them all, leaving its
//   own list and collider as they are (a car that enters later stops again;
//   the cars inside unregister as they leave). Destroyed sensors are skipped.
// - `SetTrafficLight` paces its light's animator ("redSpeed" = 1 / red
//   duration, "greenSpeed" = 1 / green duration) and switches the
//   secondary road. A duration of 0 or less writes no speed (one error line).
// - `Semafor` turns red ("isGreen" false) when an "Obstacle" enters and green
//   when one leaves; it keeps no count.
// - `FrontObstacleTrigger` reports colliders tagged "Car"; `Restart` reports
//   the ones already inside again.
//
// Trace: "light" {zone, cars}: a zone is released (`cars`: its live
// sensors).
#pragma once

#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace towline {

class DynamicObstacleTrigger;

// The targets of `refs` not destroyed, in order.
template <class T>
std::vector<T*> LiveTargets(const std::vector<engine::Ref<T>>& refs) {
  std::vector<T*> live;
  for (const auto& ref : refs) {
    if (ref.IsAlive()) live.push_back(ref.Get());
  }
  return live;
}

class RedLight : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  static constexpr std::string_view kTag = "redLight";

  void AddTrigger(DynamicObstacleTrigger& trigger);
  void RemoveTrigger(DynamicObstacleTrigger& trigger);
  void Deactivate();

  // The live sensors registered, in order of registration.
  std::vector<DynamicObstacleTrigger*> Triggers() const;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  std::vector<engine::Ref<DynamicObstacleTrigger>> _triggers;
};

class SetTrafficLight : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Animator> trafficAnimator;
  float durationRed = 0.0f;
  float durationGreen = 0.0f;
  std::vector<engine::Ref<engine::GameObject>> _secondaryRoadVisualObjects;
  engine::Ref<engine::GameObject> _mainRoadSwitchTrigger;
  engine::Ref<engine::GameObject> _secondaryRoadSwitchTrigger;

  void Start() override;
  void SetDurationRed(float duration);
  void SetDurationGreen(float duration);
  void EnableSecondaryRoad(bool enable);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("trafficAnimator", trafficAnimator);
    v.Field("durationRed", durationRed);
    v.Field("durationGreen", durationGreen);
    v.Field("_secondaryRoadVisualObjects", _secondaryRoadVisualObjects);
    v.Field("_mainRoadSwitchTrigger", _mainRoadSwitchTrigger);
    v.Field("_secondaryRoadSwitchTrigger", _secondaryRoadSwitchTrigger);
  }

 private:
  void WriteSpeed(std::string_view parameter, float duration);
};

class Semafor : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Animator> semaforAnimator;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("semaforAnimator", semaforAnimator);
  }

 private:
  void SetGreen(const engine::Collider& other, bool green);
};

class FrontObstacleTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Event<> OnEnterCar;

  void OnTriggerEnter(engine::Collider& other) override;
  void Restart();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

}  // namespace towline
