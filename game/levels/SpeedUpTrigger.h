// A speed zone: the truck hands `SpeedMultiplicator` to its drive as the
// top-speed factor. At its start a speed-up or slow-down zone takes its
// factor from the remote settings; a remote value that is not a positive
// finite number (a missing key reads 0), or no settings document, keeps the
// scene's value, with one warning.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace towline {

enum class SpeedUpTriggerType : int { speedUp = 0, slowDown = 1, returnToDefault = 2 };

class SpeedUpTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  float _speedMultiplicator = 1.0f;
  towline::SpeedUpTriggerType SpeedChangeType = towline::SpeedUpTriggerType::speedUp;

  float SpeedMultiplicator() const { return _speedMultiplicator; }

  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_speedMultiplicator", _speedMultiplicator);
    v.Field("SpeedChangeType", SpeedChangeType);
  }
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::SpeedUpTriggerType> {
  static constexpr EnumName<towline::SpeedUpTriggerType> values[] = {
      {towline::SpeedUpTriggerType::speedUp, "speedUp"},
      {towline::SpeedUpTriggerType::slowDown, "slowDown"},
      {towline::SpeedUpTriggerType::returnToDefault, "returnToDefault"}};
};
