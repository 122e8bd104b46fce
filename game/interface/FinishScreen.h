// The end of a level: the win or the lose screen, and the closing that
// either one's confirm starts. The closing waits the confirming screen's
// `LoadingInAnimStartDelay` (a routine on this screen), plays the overlay's
// in clip and, the overlay's loading time later, raises
// `OnFinishClick(isWin, GainedMoney)` and hides this screen. `GainedMoney`
// is the last amount the win screen handed over since the show (0 without
// one).
//
// Mend: a show while the screen is shown is ignored (it would clear the
// confirm, and a second close would load a level twice).
#pragma once

#include <functional>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/foundation/Sound.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/EndGameScreen.h"
#include "game/interface/Loading.h"
#include "game/interface/WinScreen.h"

namespace towline {

class FinishScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;
  using GainMoney = std::function<void(int)>;

  engine::Ref<WinScreen> _winScreen;
  engine::Ref<EndGameScreen> _loseScreen;
  SoundModule showSound;
  engine::Event<bool, int> OnFinishClick;
  engine::Callback<int> OnGainMoney;
  int GainedMoney = 0;

  WinScreen* GetWinScreen() const { return _winScreen.Get(); }
  EndGameScreen* CurrentScreen() const;
  bool IsWin() const { return _isWin; }

  void Init(Loading* loading);
  void Show(bool isWin, GainMoney onGainMoney);
  void Awake() override { showSound.SetOwner(*this); }

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_winScreen", _winScreen);
    v.Field("_loseScreen", _loseScreen);
    v.Field("showSound", showSound);
  }

 private:
  void StartClosing(float delay);
  engine::Routine Closing(float delay);
  void Close();

  bool _isWin = false;
  bool shown_ = false;
  engine::Ref<Loading> _loading;
};

}  // namespace towline
