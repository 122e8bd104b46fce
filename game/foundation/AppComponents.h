// Small scene components: the application set-up, a switch logger, a marker,
// and the lifecycle timer that fires scene-set event lists.
//
// CustomEditorTimer starts its waits at the moments of its own life; a wait
// begun when its object is inactive in the hierarchy (a disable caused by
// deactivation) or at the destroy moment could never fire, so none is started
// then (the engine would refuse it with an error line, or end it at once).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Routine.h"

namespace towline {

// Vertical sync every frame and 60 frames a second, when created.
class ApplicationController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

// Logs, at error level, when its object is switched on or off.
class DebugEnable : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void OnEnable() override;
  void OnDisable() override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

// Keeps its object (and what lies under it) across scene loads, from Start.
class DontDestroy : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Start() override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

// An empty marker.
class PatternPositions : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }
};

// One flag per moment of a component's life.
enum class ActivateType : std::uint32_t {
  Awake = 1,
  Start = 2,
  Enable = 4,
  Disable = 8,
  Destroy = 16,
};

constexpr std::uint32_t Flag(ActivateType moment) { return static_cast<std::uint32_t>(moment); }

class TimerAction {
 public:
  std::uint32_t ActivateType() const { return activateType; }
  float Time() const { return time; }
  engine::EventList& EventOnTimeOut() { return eventOnTimeOut; }

  template <class V>
  void Visit(V& v) {
    v.Field("activateType", activateType);
    v.Field("time", time);
    v.Field("eventOnTimeOut", eventOnTimeOut);
  }

  std::uint32_t activateType = Flag(towline::ActivateType::Enable);  // flags
  float time = 1.0f;
  engine::EventList eventOnTimeOut;
};

class CustomEditorTimer : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Awake() override { Fire(ActivateType::Awake); }
  void Start() override { Fire(ActivateType::Start); }
  void OnEnable() override { Fire(ActivateType::Enable); }
  void OnDisable() override { Fire(ActivateType::Disable); }
  void OnDestroy() override { Fire(ActivateType::Destroy); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("actions", actions);
  }

  std::vector<TimerAction> actions;

 private:
  void Fire(ActivateType moment);
  engine::Routine Wait(std::size_t index, float seconds);
};

}  // namespace towline
