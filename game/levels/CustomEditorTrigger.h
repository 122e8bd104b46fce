// A trigger that runs event lists set in data for colliders of a given tag:
// on entry every enter setting whose tag the other collider carries, in
// order; on exit the same for the exit settings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

namespace towline {

enum class TriggerType : int { Enter = 0, Exit = 1 };

class TriggerSetting {
 public:
  towline::TriggerType _triggerType = towline::TriggerType::Enter;
  std::string _targetTag;
  engine::EventList _event;

  towline::TriggerType Type() const { return _triggerType; }
  // Runs the event when `other` carries the target tag.
  void Execude(engine::Collider& other) const;

  template <class V>
  void Visit(V& v) {
    v.Field("_triggerType", _triggerType);
    v.Field("_targetTag", _targetTag);
    v.Field("_event", _event);
  }
};

class CustomEditorTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<TriggerSetting> _triggerSettings;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override { Run(_enterSettings, other); }
  void OnTriggerExit(engine::Collider& other) override { Run(_exitSettings, other); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_triggerSettings", _triggerSettings);
  }

 private:
  void Run(const std::vector<std::size_t>& settings, engine::Collider& other) const;

  // Indices into `_triggerSettings`, in order, built at creation.
  std::vector<std::size_t> _enterSettings;
  std::vector<std::size_t> _exitSettings;
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::TriggerType> {
  static constexpr EnumName<towline::TriggerType> values[] = {
      {towline::TriggerType::Enter, "Enter"}, {towline::TriggerType::Exit, "Exit"}};
};
