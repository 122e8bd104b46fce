// The win screens: the wallet at the level's end in the short money text, a
// confirm that closes the level with no extra (`OnGainMoney(0)`), the
// multiplier wheel whose stop offers the multiplied level money for a
// rewarded video, and the core win screen's level numbers. Showing the
// screen and confirming it each request an interstitial.
//
// The wheel's claim: with the connection check passed and the screen not yet
// confirmed, "reward_cash_multiplier" is requested; a skipped or failed
// video swings the needle again. A finished one confirms the screen (unless
// it was confirmed meanwhile: then it pays nothing), hands over the extra
// above the level's money, flies the multiplied money as coins and counts
// the total up by the extra from the first landing.
//
// Mends: the extra is never negative (a multiplier below 1 pays 0, it takes
// nothing); a confirmed screen requests no video; the counted total stops at
// the int range; with no coin animator, or no coin to fly, the total shows
// the wallet with the extra at once (no landing would ever start the count).
#pragma once

#include <functional>

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Sound.h"
#include "game/interface/EndGameScreen.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/WheelMultiplierChose.h"

namespace towline {

class WinScreen : public EndGameScreen {
 public:
  using EndGameScreen::EndGameScreen;
  using Completion = std::function<void()>;

  static constexpr const char* kShowResultAd = "interstitial_show_result";
  static constexpr const char* kClaimEarningsAd = "interstitial_claim_earnings";
  static constexpr const char* kMultiplierAd = "reward_cash_multiplier";

  engine::Ref<engine::Text> _txtFinishMoneyCount;
  engine::Ref<engine::Text> _txtGainedMoneyCount;
  float _counterAnimaDuration = 2.0f;
  SoundModule _soundModule;
  SoundModule confirmSound;
  engine::Ref<WheelMultiplierChose> WheelMultiplier;
  engine::Ref<FlyMoneyAnimator> _flyMoneyAnimator;
  engine::Ref<engine::Transform> _moneyFlyTarget;
  engine::Callback<int> OnGainMoney;

  // The wallet at the level's end and the level's money.
  void SetMoneyCount(int globalCount, int count);
  void SetActive(bool isActive) override;
  void Confirm() override;
  // Counts the total from the wallet before the level's money to the wallet.
  void PlayAnimation(Completion onAnimationComplete = {});
  void Init() { _soundModule.Init(*this); }

  void Awake() override;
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
    v.Field("WheelMultiplier", WheelMultiplier);
    v.Field("_flyMoneyAnimator", _flyMoneyAnimator);
    v.Field("_moneyFlyTarget", _moneyFlyTarget);
  }

 private:
  void ClaimMultiplied(int gainedMoney);
  void MultipliedVideoFinished(int gainedMoney, int award);
  void CountTotal(int from, int to, float duration);
  void ShowTotal(int value);
  void RequestInterstitial(const char* placement);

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

// Counts its total up each time it is shown.
class TutorialWinScreen : public WinScreen {
 public:
  using WinScreen::WinScreen;

  void SetActive(bool isActive) override;
};

}  // namespace towline
