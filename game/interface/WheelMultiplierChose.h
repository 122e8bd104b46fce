// The multiplier wheel of a win screen: a needle swings over sectors, each
// frame the first sector (in list order) holding the needle's z angle sets
// the multiplier, and stopping the needle hands the multiplied money to the
// one `OnSelect` handler. An angle in no sector keeps the last multiplier (0
// before any match).
//
// The multiplied money is the product taken in single precision and
// truncated toward zero (2.3 x 100 gives 230); a product beyond the int
// range is clamped to it before the cast, and one that is not a number
// gives 0.
#pragma once

#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace towline {

// One sector: needle angles in degrees, both ends inclusive.
struct MultiplierSelectionRange {
  float _minValue = 0.0f;
  float _maxValue = 0.0f;
  float _multiplier = 0.0f;

  float MinValue() const { return _minValue; }
  float MaxValue() const { return _maxValue; }
  float Multiplier() const { return _multiplier; }
  bool InRange(float value) const { return _minValue <= value && value <= _maxValue; }

  template <class V>
  void Visit(V& v) {
    v.Field("_minValue", _minValue);
    v.Field("_maxValue", _maxValue);
    v.Field("_multiplier", _multiplier);
  }
};

class WheelMultiplierChose : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Transform> Selector;
  engine::Ref<engine::Animation> SelectorAnim;
  std::vector<MultiplierSelectionRange> Ranges;
  int CurrentMoneyCount = 0;
  float CurrentMultiplier = 0.0f;
  engine::Ref<engine::Text> MoneyCountWithMultiplierText;
  engine::Sequence UpdateMultiplierSequence;
  engine::Callback<int> OnSelect;

  // Swings the needle over `currentMoneyCount` and follows it every frame.
  void Setup(int currentMoneyCount);
  // Stops the needle and reports the multiplied money.
  void Select();
  // Swings again with the same money (after a video that did not finish).
  void ContinueAnimation();
  // The money under the current multiplier.
  int MultipliedMoney() const;
  bool IsSwinging() const { return UpdateMultiplierSequence.IsActive(); }

  void OnDestroy() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("Selector", Selector);
    v.Field("SelectorAnim", SelectorAnim);
    v.Field("Ranges", Ranges);
    v.Field("MoneyCountWithMultiplierText", MoneyCountWithMultiplierText);
  }

 private:
  void UpdateMultiplier();
  void WriteText() const;
};

}  // namespace towline
