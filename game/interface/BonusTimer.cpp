/*
 * Runs a countdown as one routine that lowers the time left, moves the bar and rewrites the text
 * once per physics step. `StartTimer` sets the full time and replaces a running countdown;
 * `AddTime` changes the same `_currentTime` from outside, and the routine picks that up at its
 * next step.
 */
#include "game/interface/BonusTimer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/foundation/Extansions.h"

namespace towline {

void BonusTimer::StartTimer(float time, std::function<bool()> isCanStop,
                            std::function<void()> onComplete) {
  // The comparison is false for NaN too, and a full time of at least 0 keeps the bounds of the
  // later clamps in order.
  _time = time > 0.0f ? time : 0.0f;
  SetActive(true);
  StopRoutine(_timerRoutine);
  if (!isCanStop) isCanStop = [] { return true; };
  _timerRoutine = StartRoutine(Countdown(std::move(isCanStop), std::move(onComplete)));
}

engine::Routine BonusTimer::Countdown(std::function<bool()> isCanStop,
                                      std::function<void()> onComplete) {
  const float step = Ctx().time().fixedDeltaTime();
  _currentTime = _time;
  WriteText();
  _progressbarModule.Init(_time, 0.0f, _time);
  while (true) {
    _currentTime = std::clamp(_currentTime - step, 0.0f, _time);
    _progressbarModule.SetValue(_currentTime, step, engine::Ease::Linear);
    co_await engine::NextPhysicsStep();
    WriteText();
    if (!Extansions::IsEqZero(_currentTime)) continue;
    co_await engine::WaitUntil(isCanStop);
    // `AddTime` may have raised the time during the wait, so zero is tested again before
    // completing.
    if (!Extansions::IsEqZero(_currentTime)) continue;
    if (onComplete) onComplete();
    SetActive(false);
    co_return;
  }
}

void BonusTimer::AddTime(float time) {
  if (!gameObject().activeInHierarchy()) return;
  // With a full time of 30 and 25 left, adding 10 gives 30, not 35.
  _currentTime = std::clamp(_currentTime + time, 0.0f, _time);
  _progressbarModule.Init(_currentTime, 0.0f, _time);
  WriteText();
  if (engine::Text* added = _txtAdditionTime.Get()) added->text = "+" + Extansions::FloatText(time);
  Extansions::SafePlay(_addAnimation);
}

void BonusTimer::WriteText() {
  engine::Text* text = _txtTimer.Get();
  if (text == nullptr) return;
  const int seconds = static_cast<int>(std::nearbyint(_currentTime));
  text->text = Extansions::ToMinutsAndSecondsFormat(seconds);
}

}  // namespace towline
