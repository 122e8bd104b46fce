// The one fill bar: maps a value of the caller's range onto an image's fill
// (0..1), moves the fill with a tween stepped with the physics step,
// colours the image from a gradient and calls back when a tweened fill ends
// at the maximum or the minimum. The end test uses the last stored target
// (Init, SetValue or AddValue), not the fill shown.
//
// Mends:
//  - A range of width 1e-6 or less maps every value to a full fill, so both
//    end tests hold (both callback groups run, maximum first) and nothing
//    divides by zero.
//  - A speed-based fill at a speed of 0 or less completes at its first step.
//  - Without an image every operation but the mappings does nothing.
// A copy of the module takes its fields but no subscribers and no fill in
// progress; a fill in progress never calls into a module that is gone.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Event.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Gradient.h"

namespace towline {

class ProgressbarModule {
 public:
  using Action = std::function<void()>;

  ProgressbarModule() = default;
  ProgressbarModule(const ProgressbarModule& other);
  ProgressbarModule& operator=(const ProgressbarModule& other);
  virtual ~ProgressbarModule() = default;

  void Init(float startValue, float minValue, float maxValue);
  void SetValue(float value, float duration, engine::Ease ease = engine::Ease::OutQuad,
                bool isSpeedBased = false, Action onMaxFill = {}, Action onMinFill = {});
  // The fill itself (already normalised, not mapped): at once, no tween, no
  // callback, no change of the stored target.
  void SetValue(float value);
  void AddValue(float value, float duration = 0.0f, engine::Ease ease = engine::Ease::OutQuad);
  // Kills the running fill; no end callback runs.
  void StopFill();
  void SetColor(const engine::Color& color);

  // The last target in the caller's range.
  float CurrentValue() const { return DeCalculate(_currentLocalValue); }
  bool HasImage() const { return static_cast<bool>(image); }

  virtual float Calculate(float value) const;
  virtual float DeCalculate(float value) const;
  virtual void PrintValue(float value, float duration, engine::Ease ease = engine::Ease::OutQuad,
                          bool isSpeedBased = false, Action onMaxFill = {}, Action onMinFill = {});

  template <class V>
  void Visit(V& v) {
    v.Field("image", image);
    v.Field("isNeedColorize", isNeedColorize);
    v.Field("gradient", gradient);
  }

  engine::Ref<engine::Image> image;
  bool isNeedColorize = false;
  Gradient gradient;
  engine::Event<> OnStopFill;
  engine::Event<> OnMaxFillComplete;
  engine::Event<> OnMinFillComplete;
  engine::Event<float> OnUpdate;

 private:
  void Colorize(float fill);
  void EndFill(const Action& onMaxFill, const Action& onMinFill);

  float _currentLocalValue = 0.0f;
  float _minValue = 0.0f;
  float _maxValue = 0.0f;
  std::shared_ptr<ProgressbarModule*> self_ = std::make_shared<ProgressbarModule*>(this);
};

}  // namespace towline
