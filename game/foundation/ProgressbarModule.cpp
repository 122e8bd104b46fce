/*
 * Turns a value in the caller's range into a fill from 0 to 1, stores it as the target and moves
 * the image towards it with a tween. Init sets the range that the later mappings depend on, so it
 * comes before the tweened SetValue and AddValue. Both of these pass through PrintValue, whose
 * tween recolours the image and reports progress at each update, then hands over to EndFill, which
 * judges the end by the stored target.
 */
#include "game/foundation/ProgressbarModule.h"

#include <cmath>

#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/foundation/Extansions.h"

namespace towline {
namespace {

constexpr float kNarrowRange = 1e-6f;

}  // namespace

// The token self_ is left out on purpose: its default initialiser makes a new one that points at
// this object. Sharing the other module's token would send this module's tween callbacks to the
// other one.
ProgressbarModule::ProgressbarModule(const ProgressbarModule& other)
    : image(other.image),
      isNeedColorize(other.isNeedColorize),
      gradient(other.gradient),
      _currentLocalValue(other._currentLocalValue),
      _minValue(other._minValue),
      _maxValue(other._maxValue) {}

ProgressbarModule& ProgressbarModule::operator=(const ProgressbarModule& other) {
  if (this != &other) {
    image = other.image;
    isNeedColorize = other.isNeedColorize;
    gradient = other.gradient;
    _currentLocalValue = other._currentLocalValue;
    _minValue = other._minValue;
    _maxValue = other._maxValue;
  }
  return *this;
}

float ProgressbarModule::Calculate(float value) const {
  const float width = _maxValue - _minValue;
  // Written as a negation so that a NaN width also returns here, before the division. With a range
  // of 0 to 200, a value of 50 passes on and gives 0.25.
  if (!(std::fabs(width) > kNarrowRange)) {
    return 1.0f;
  }
  float clamped = value;
  if (clamped < _minValue) clamped = _minValue;
  if (clamped > _maxValue) clamped = _maxValue;
  return (clamped - _minValue) / width;
}

float ProgressbarModule::DeCalculate(float value) const {
  return _minValue + (_maxValue - _minValue) * value;
}

void ProgressbarModule::Colorize(float fill) {
  if (isNeedColorize && image) {
    image->color = gradient.Evaluate(fill);
  }
}

void ProgressbarModule::Init(float startValue, float minValue, float maxValue) {
  _minValue = minValue;
  _maxValue = maxValue;
  _currentLocalValue = Calculate(startValue);
  if (!image) {
    return;
  }
  image->SetFillAmount(_currentLocalValue);
  Colorize(image->fillAmount());
}

void ProgressbarModule::SetValue(float value, float duration, engine::Ease ease, bool isSpeedBased,
                                 Action onMaxFill, Action onMinFill) {
  // Stored before the tween starts, because EndFill compares this target with the range and not
  // the fill on screen.
  _currentLocalValue = Calculate(value);
  PrintValue(_currentLocalValue, duration, ease, isSpeedBased, std::move(onMaxFill),
             std::move(onMinFill));
}

void ProgressbarModule::SetValue(float value) {
  if (image) {
    image->SetFillAmount(value);
  }
}

void ProgressbarModule::AddValue(float value, float duration, engine::Ease ease) {
  // The sum is made in the caller's units and clamped again: in a range of 0 to 100, a target of
  // 0.9 plus 30 makes 120, which is stored as 1.
  _currentLocalValue = Calculate(DeCalculate(_currentLocalValue) + value);
  PrintValue(_currentLocalValue, duration, ease, false, {}, {});
}

void ProgressbarModule::StopFill() {
  if (image) {
    engine::TweenManager::Of(image->Ctx()).Kill(*image);
  }
}

void ProgressbarModule::SetColor(const engine::Color& color) {
  if (image) {
    image->color = color;
  }
}

void ProgressbarModule::PrintValue(float value, float duration, engine::Ease ease,
                                   bool isSpeedBased, Action onMaxFill, Action onMinFill) {
  if (!image) {
    return;
  }
  engine::Image& target = *image;
  // The earlier fill is killed first, so that two tweens do not drive the same image towards
  // different targets.
  engine::TweenManager::Of(target.Ctx()).Kill(target);
  if (isSpeedBased && !(duration > 0.0f)) {
    // No speed to fill at: end at the first step instead of never.
    isSpeedBased = false;
    duration = 0.0f;
  }
  // The callbacks hold a weak token instead of this, because the tween can outlive the module.
  // Once the module is destroyed the lock fails and they do nothing.
  std::weak_ptr<ProgressbarModule*> self = self_;
  engine::Ref<engine::Image> shown = image;
  engine::DOFillAmount(target, value, duration)
      .SetEase(ease)
      .SetSpeedBased(isSpeedBased)
      .SetUpdate(engine::UpdateType::Physics)
      .OnUpdate([self, shown] {
        auto module = self.lock();
        if (!module || !shown) return;
        // Read back from the image, so colour and reported value follow the eased fill at this
        // step, not the target.
        const float fill = shown->fillAmount();
        (*module)->Colorize(fill);
        (*module)->OnUpdate.Invoke((*module)->DeCalculate(fill));
      })
      .OnComplete([self, onMaxFill = std::move(onMaxFill), onMinFill = std::move(onMinFill)] {
        if (auto module = self.lock()) (*module)->EndFill(onMaxFill, onMinFill);
      });
}

void ProgressbarModule::EndFill(const Action& onMaxFill, const Action& onMinFill) {
  // The handlers may replace the module's fill or free its owner: read the
  // target once, and keep the module reachable only through its token.
  std::weak_ptr<ProgressbarModule*> self = self_;
  // Mapped back to the caller's units, where rounding can leave it slightly off an end; hence the
  // comparison through IsEqFloat.
  const float target = DeCalculate(_currentLocalValue);
  const bool atMax = Extansions::IsEqFloat(target, _maxValue);
  const bool atMin = Extansions::IsEqFloat(target, _minValue);
  OnStopFill.Invoke();
  if (atMax) {
    if (self.expired()) return;
    OnMaxFillComplete.Invoke();
    if (onMaxFill) onMaxFill();
  }
  if (atMin) {
    if (self.expired()) return;
    OnMinFillComplete.Invoke();
    if (onMinFill) onMinFill();
  }
}

}  // namespace towline
