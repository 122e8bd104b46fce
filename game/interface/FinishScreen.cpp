/*
 * Shows either the win or the lose screen and turns its confirm into one finish event. `Init`
 * wires both screens' callbacks to this one; `Show` resets the result, and a confirm leads through
 * `StartClosing` and `Closing` to `Close`.
 */
#include "game/interface/FinishScreen.h"

#include <utility>

namespace towline {

EndGameScreen* FinishScreen::CurrentScreen() const {
  if (_isWin) return _winScreen.Get();
  return _loseScreen.Get();
}

void FinishScreen::Init(Loading* loading) {
  _loading = loading;
  if (WinScreen* win = _winScreen.Get()) {
    win->_soundModule.Init(*win);
    win->OnGainMoney.Set(*this, [this](int value) {
      OnGainMoney.Invoke(value);
      GainedMoney = value;
    });
    win->OnConfirm.Set(*this, [this, win] { StartClosing(win->LoadingInAnimStartDelay()); });
  }
  if (EndGameScreen* lose = _loseScreen.Get()) {
    lose->OnConfirm.Set(*this, [this, lose] { StartClosing(lose->LoadingInAnimStartDelay()); });
  }
}

void FinishScreen::Show(bool isWin, GainMoney onGainMoney) {
  // Both conditions are needed: a screen hidden from outside still has `shown_` set, yet may be
  // shown again.
  if (shown_ && gameObject().activeSelf()) return;
  shown_ = true;
  SetActive(true);
  if (EndGameScreen* lose = _loseScreen.Get()) lose->SetActive(!isWin);
  if (WinScreen* win = _winScreen.Get()) win->SetActive(isWin);
  showSound.PlayOnce();
  OnGainMoney = std::move(onGainMoney);
  GainedMoney = 0;
  _isWin = isWin;
}

void FinishScreen::StartClosing(float delay) {
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(Closing(delay));
}

engine::Routine FinishScreen::Closing(float delay) {
  co_await engine::WaitSeconds(delay);
  Loading* loading = _loading.Get();
  if (loading == nullptr) {
    Close();
    co_return;
  }
  // The overlay may finish after this screen is gone, so its callback holds a checked reference
  // instead of `this`.
  engine::Ref<FinishScreen> self(this);
  loading->PlayLoadingIn([self] {
    if (FinishScreen* screen = self.Get()) screen->Close();
  });
}

// Listeners run while `shown_` is still set and the object active, so a `Show` called from one of
// them is ignored.
void FinishScreen::Close() {
  OnFinishClick.Invoke(_isWin, GainedMoney);
  shown_ = false;
  SetActive(false);
}

}  // namespace towline
