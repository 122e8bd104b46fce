// The one touch surface of the game. It takes the interface's pointer-down
// and pointer-up events over its area (a raycast-target graphic on its object
// or below it) and counts fingers, so that only the first finger down and the
// last finger up count.
//
// - `OnDown` / `OnUp` are delivered while the surface is active
//   (`SetActiveOnTouchEvents`); `IsTouch` is true between a delivered down
//   and the next delivered up.
// - `OnFirstTouch` / `OnFirstUp` are one-shots: armed at construction and by
//   `ResetFirstTouch` / `ResetFirstUp` (which also drop their handlers), fired
//   at the next first finger down / last finger up whether the surface is
//   active or not, and disarmed before their handlers run, so a handler may
//   re-arm itself for the next finger.
// - An up that finds the count at 0 counts as the last finger lifting.
// - The count drops to 0 when the surface is shown, on focus loss and on
//   pause; nothing else is touched by those resets.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "game/interface/BaseScreen.h"

namespace towline {

class TouchController : public BaseScreen,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler {
 public:
  using BaseScreen::BaseScreen;

  engine::Event<> OnDown;
  engine::Event<> OnUp;
  engine::Event<> OnFirstTouch;
  engine::Event<> OnFirstUp;

  bool IsTouch() const { return _isTouch; }
  int CountTaches() const { return _countTaches; }
  bool IsActiveOnTouchEvents() const { return _isActive; }
  bool IsFirstTouchArmed() const { return _isFirstTouch; }
  bool IsFirstUpArmed() const { return _isFirstUp; }

  void ResetFirstTouch();
  void ResetFirstUp();
  void ResetTaches() { _countTaches = 0; }
  void SetActiveOnTouchEvents(bool isActive) { _isActive = isActive; }

  // The finger steps, as the pointer events run them.
  void FingerDown();
  void FingerUp();

  void Awake() override;
  void OnEnable() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnPointerDown(const engine::PointerEventData& event) override;
  void OnPointerUp(const engine::PointerEventData& event) override;

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
  }

 private:
  bool _isTouch = false;
  bool _isFirstTouch = true;
  bool _isFirstUp = true;
  bool _isActive = true;
  int _countTaches = 0;
};

}  // namespace towline
