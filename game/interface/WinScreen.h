// The win screens: the wallet at the level's end in the short money text, a
// confirm that closes the level with no extra (`OnGainMoney(0)`), and the
// core win screen's level numbers.
#pragma once

#include "engine/ui/Graphic.h"
#include "game/foundation/Sound.h"
#include "game/interface/EndGameScreen.h"

namespace towline {

class WinScreen : public EndGameScreen {
 public:
  using EndGameScreen::EndGameScreen;

  engine::Ref<engine::Text> _txtFinishMoneyCount;
  engine::Ref<engine::Text> _txtGainedMoneyCount;
  float _counterAnimaDuration = 2.0f;
  SoundModule _soundModule;
  SoundModule confirmSound;
  engine::Callback<int> OnGainMoney;

  // The wallet at the level's end and the level's money.
  void SetMoneyCount(int globalCount, int count);
  void Confirm() override;
  void Awake() override { confirmSound.SetOwner(*this); }
  void OnDestroy() override;

  int StartCount() const { return _startCount; }
  int GlobalCount() const { return _globalCount; }
  int LocalCount() const { return _localCount; }

  template <class V>
  void Visit(V& v) {
    EndGameScreen::Visit(v);
    v.Field("_txtFinishMoneyCount", _txtFinishMoneyCount);
    v.Field("_txtGainedMoneyCount", _txtGainedMoneyCount);
    v.Field("_counterAnimaDuration", _counterAnimaDuration);
    v.Field("_soundModule", _soundModule);
    v.Field("confirmSound", confirmSound);
  }

 private:
  int _startCount = 0;
  int _globalCount = 0;
  int _localCount = 0;
};

class CoreWinScreen : public WinScreen {
 public:
  using WinScreen::WinScreen;

  engine::Ref<engine::Text> _txtCurrentLevel;
  engine::Ref<engine::Text> _txtNextLevel;

  // n and n + 1 into the level texts that exist.
  void SetLevelNumber(int levelNumber);

  template <class V>
  void Visit(V& v) {
    WinScreen::Visit(v);
    v.Field("_txtCurrentLevel", _txtCurrentLevel);
    v.Field("_txtNextLevel", _txtNextLevel);
  }
};

class BaseBonusWinScreen : public WinScreen {
 public:
  using WinScreen::WinScreen;
};

class BonusWinScreen : public BaseBonusWinScreen {
 public:
  using BaseBonusWinScreen::BaseBonusWinScreen;
};

class MoneyShowerWinScreen : public BaseBonusWinScreen {
 public:
  using BaseBonusWinScreen::BaseBonusWinScreen;
};

class TutorialWinScreen : public WinScreen {
 public:
  using WinScreen::WinScreen;
};

}  // namespace towline
