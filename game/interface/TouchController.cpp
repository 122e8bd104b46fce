/*
 * Reduces several fingers to one press by acting when the count leaves 0 and when it is back at 0.
 * The one-shot events are served ahead of the active check, and OnDown and OnUp after it.
 */
#include "game/interface/TouchController.h"

namespace towline {

void TouchController::ResetFirstTouch() {
  OnFirstTouch.Clear();
  _isFirstTouch = true;
}

void TouchController::ResetFirstUp() {
  OnFirstUp.Clear();
  _isFirstUp = true;
}

void TouchController::FingerDown() {
  const int before = _countTaches;
  _countTaches = before + 1;
  if (before != 0) return;
  if (_isFirstTouch) {
    _isFirstTouch = false;
    // This runs before the check below, so a handler that switches the surface on or off decides
    // whether this same finger reaches OnDown.
    OnFirstTouch.Invoke();
  }
  if (!_isActive) return;
  _isTouch = true;
  OnDown.Invoke();
}

void TouchController::FingerUp() {
  // A lift after a reset finds 0 and must not go to -1, or the next finger down would not count as
  // the first.
  if (_countTaches >= 1) --_countTaches;
  if (_countTaches != 0) return;
  if (_isFirstUp) {
    _isFirstUp = false;
    OnFirstUp.Invoke();
  }
  if (!_isActive) return;
  _isTouch = false;
  OnUp.Invoke();
}

// Pointer events reach the surface only through the event system.
void TouchController::Awake() { Ctx().Get<engine::EventSystem>(); }

void TouchController::OnEnable() { _countTaches = 0; }

void TouchController::OnApplicationFocus(bool focused) {
  if (!focused) _countTaches = 0;
}

void TouchController::OnApplicationPause(bool paused) {
  if (paused) _countTaches = 0;
}

void TouchController::OnPointerDown(const engine::PointerEventData&) { FingerDown(); }

void TouchController::OnPointerUp(const engine::PointerEventData&) { FingerUp(); }

}  // namespace towline
