/*
 * Relays touches through handlers that Init adds once, while each SetActive(true) empties the
 * screen's own events, so subscribers must be added after that call.
 */
#include "game/interface/YardstickScreen.h"

namespace towline {

void YardstickScreen::Init() {
  TouchController* touch = _touch.Get();
  if (touch == nullptr) return;
  touch->OnDown.Add(*this, [this] {
    SetHint(false);
    OnDown.Invoke();
  });
  touch->OnUp.Add(*this, [this] {
    SetHint(true);
    OnUp.Invoke();
  });
}

void YardstickScreen::SetActive(bool isActive) {
  // A show still waiting out its delay must die here, or it would reappear after a hide.
  _activateSequence.Kill(false);
  if (!isActive) {
    BaseScreen::SetActive(false);
    return;
  }
  OnDown.Clear();
  OnUp.Clear();
  _activateSequence = engine::TweenManager::Of(Ctx()).MakeSequence();
  _activateSequence.AppendInterval(_activateDelay)
      .AppendCallback([this] {
        BaseScreen::SetActive(true);
        SetHint(true);
      })
      .SetTarget(*this);
}

void YardstickScreen::SetHint(bool shown) const {
  if (engine::GameObject* hint = _notTouchObject.Get()) hint->SetActive(shown);
}

}  // namespace towline
