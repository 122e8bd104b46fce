/*
 * Runs a press cycle in which animation events finish what Press starts. Press stores two
 * callbacks and turns the animation on; the close event fires the first, and the end event raises
 * the speed, fires the second, lowers the counter and frees the press for the next call. The
 * counter also feeds the sound, whose repeat period depends on how many cars are crushed.
 */
#include "game/levels/PressController.h"

#include <utility>

#include "engine/core/Math.h"

namespace towline {
// ---- counter ----

void PressCounter::Init(int maxCount) {
  _maxCount = maxCount;
  _count = maxCount;
  Redraw();
}

void PressCounter::Lower() {
  --_count;
  Redraw();
}

void PressCounter::Redraw() {
  SetText(std::to_string(_count) + "/" + std::to_string(_maxCount), true);
}

// ---- press ----

void PressController::Awake() {
  _currentSpeed = _startPressingSpeed;
  SetAnimationSpeed();
  SetInteractable(false);
  if (_selfAnimator) _selfAnimator->SetBool("pressing", false);
  PressingSound.Init(*this);
}

void PressController::OnDestroy() { PressingSound.Stop(); }

void PressController::SetAnimatorFloat(const char* name, float value) {
  if (_selfAnimator) _selfAnimator->SetFloat(name, value);
}

void PressController::SetAnimationSpeed() {
  SetAnimatorFloat("speed", _currentSpeed);
  // Without a finger held "interactable" has to stay 0, so a press that ends after the release
  // raises only "speed".
  if (_isInteract) SetAnimatorFloat("interactable", _currentSpeed);
}

void PressController::SetInteractable(bool isInteract) {
  _isInteract = isInteract;
  SetAnimatorFloat("interactable", isInteract ? _currentSpeed : 0.0f);
}

void PressController::Init(int maxCount) {
  if (_pressCounter) _pressCounter->Init(maxCount);
  SetInteractable(false);
  StopFrequentlyPressing();
}

void PressController::SetMaxInteractable() {
  SetInteractable(true);
  StartFrequentlyPressing();
}

void PressController::SetMinInteractable() {
  SetInteractable(false);
  StopFrequentlyPressing();
}

void PressController::Press(Action onEndPressing, Action onEndPressingAnim) {
  // A call during a running press is dropped along with its callbacks.
  if (_isPress) return;
  StartFrequentlyPressing();
  _isPress = true;
  _onEndPress = std::move(onEndPressing);
  _onEndPressAnim = std::move(onEndPressingAnim);
  StartSetForce();
  if (_selfAnimator) _selfAnimator->SetBool("pressing", true);
  if (_pressingPS) _pressingPS->Play();
}

void PressController::EndPress_AnimationEventHandler() {
  if (Action onEndPress = std::exchange(_onEndPress, {})) onEndPress();
  if (_selfAnimator) _selfAnimator->SetBool("pressing", false);
}

void PressController::EndPressAnimation_AnimationEventHandler() {
  StopSetForce();
  // With the default values the speed goes 1, 1.25, 1.5 and reaches the cap of 5 after 16 presses.
  _currentSpeed = engine::math::Clamp(_currentSpeed + _pressingSpeedStep, 0.0f, _maxPressingSpeed);
  SetAnimationSpeed();
  if (Action onEndPressAnim = std::exchange(_onEndPressAnim, {})) onEndPressAnim();
  if (_pressCounter) _pressCounter->Lower();
  // Cleared after the callback, so a Press made from inside it returns at once.
  _isPress = false;
  StopFrequentlyPressing();
}

float PressController::PressingPeriod(float base) const {
  // Init(10) and three Lower calls give 3 crushed; with a base of 0.5 and a step of 0.1 the period
  // is 0.2, or 0.3 if MinFrequency is 0.3. Without a counter nothing counts as crushed.
  const int crushed = _pressCounter ? _pressCounter->MaxCount() - _pressCounter->Count() : 0;
  return engine::math::Clamp(base - FrequencyStep * static_cast<float>(crushed), MinFrequency,
                             base);
}

void PressController::StartFrequentlyPressing() {
  // The flag keeps Press from restarting a sound that SetMaxInteractable already started.
  if (!_isInteract || _isPlayFrequentlyPressing) return;
  _isPlayFrequentlyPressing = true;
  PressingSound.PlayFrequently(0.0f, [this](float base) { return PressingPeriod(base); });
}

void PressController::StopFrequentlyPressing() {
  _isPlayFrequentlyPressing = false;
  PressingSound.Stop();
}

}  // namespace towline
