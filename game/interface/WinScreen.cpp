/*
 * Shows the money total at a level's end and settles the level by one of two routes: a plain
 * confirm, or the wheel's multiplied claim after a rewarded video. SetMoneyCount supplies the
 * amounts both the wheel and the counting animation work from. The isConfirm flag keeps a finished
 * video from paying on a screen already confirmed. Handlers may destroy the screen, so members are
 * touched after them only once a reference proves it alive.
 */
#include "game/interface/WinScreen.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/services/Sdk.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"

namespace towline {
namespace {

int ClampedSum(int a, int b) {
  // The sum is taken in 64 bits, since an int overflow would be undefined before any clamp could
  // act.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

}  // namespace

void WinScreen::Awake() {
  confirmSound.SetOwner(*this);
  _soundModule.SetOwner(*this);
}

void WinScreen::SetMoneyCount(int globalCount, int count) {
  // The wallet already includes the level's money: 1000 with 200 earned makes the count start at
  // 800.
  _startCount = globalCount - count;
  _globalCount = globalCount;
  _localCount = count;
  if (engine::Text* text = _txtFinishMoneyCount.Get()) {
    text->text = Extansions::ToShortNumberName(globalCount);
  }
  // Without a wheel the gained-money text is left unwritten too.
  WheelMultiplierChose* wheel = WheelMultiplier.Get();
  if (wheel == nullptr) return;
  if (engine::Text* gained = _txtGainedMoneyCount.Get()) {
    gained->text = Extansions::ToShortNumberName(count);
  }
  wheel->Setup(count);
  wheel->OnSelect.Set(*this, [this](int gainedMoney) { ClaimMultiplied(gainedMoney); });
}

void WinScreen::SetActive(bool isActive) {
  EndGameScreen::SetActive(isActive);
  if (isActive) RequestInterstitial(kShowResultAd);
}

void WinScreen::Confirm() {
  if (!TakeConfirm()) return;
  // Done before the handler runs, as the screen may not outlive it.
  SwitchConfirmObjectsLater(false);
  engine::Ref<WinScreen> self(this);
  OnGainMoney.Invoke(0);
  if (!self.IsAlive()) return;
  confirmSound.PlayOnce();
  RequestInterstitial(kClaimEarningsAd);
}

void WinScreen::ClaimMultiplied(int gainedMoney) {
  if (!Ctx().Get<engine::Sdk>().CheckConnectionToPlay()) return;
  if (isConfirm) return;
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) {
    Ctx().log().Warning("WinScreen: no ads front, so the multiplier is not offered");
    return;
  }
  // The level's money is already in the wallet, so only the excess is paid: 200 earned at a
  // multiplier of 3 gives 600, and the award is 400.
  const int award = std::max(0, ClampedSum(gainedMoney, -_localCount));
  // The callback holds its own reference because the wheel may be gone by the time the video
  // fails.
  engine::Ref<WheelMultiplierChose> wheel = WheelMultiplier;
  ads->RewardAd(
      kMultiplierAd, [this, gainedMoney, award] { MultipliedVideoFinished(gainedMoney, award); },
      [wheel] {
        if (WheelMultiplierChose* live = wheel.Get()) live->ContinueAnimation();
      },
      this);
}

void WinScreen::MultipliedVideoFinished(int gainedMoney, int award) {
  // Checked again because a confirm can happen between the request and the video's end.
  if (isConfirm) return;
  // Set before the handlers run, so a repeated finish or a new claim made from inside them is
  // turned away.
  isConfirm = true;
  engine::Ref<WinScreen> self(this);
  OnGainMoney.Invoke(award);
  if (!self.IsAlive()) return;
  OnConfirm.Invoke();
  if (!self.IsAlive()) return;
  // Both ends are fixed before the flight. With a wallet of 1000 and an award of 400, 600 flies as
  // coins while the total counts from 1000 to 1400.
  const int from = _globalCount;
  const int to = ClampedSum(_globalCount, award);
  FlyMoneyAnimator* animator = _flyMoneyAnimator.Get();
  if (animator != nullptr && gainedMoney > 0) {
    animator->PlayAnimation(gainedMoney, _moneyFlyTarget.Get(), [self, from, to](float duration) {
      if (WinScreen* screen = self.Get()) screen->CountTotal(from, to, duration);
    });
  } else {
    ShowTotal(to);
  }
  SwitchConfirmObjectsLater(false);
}

void WinScreen::PlayAnimation(Completion onAnimationComplete) {
  _soundModule.PlayFrequently(0.0f);
  Ctx().log().Error("PlayAnimation   " + std::to_string(_startCount) + "  ->  " +
                    std::to_string(_globalCount));
  // Copied because ShowTotal overwrites _startCount at each step of the count.
  const int from = _startCount;
  engine::Ref<WinScreen> self(this);
  engine::TweenManager::Of(Ctx())
      .To<int>([from] { return from; }, [this](const int& value) { ShowTotal(value); },
               _globalCount, _counterAnimaDuration)
      .SetTarget(*this)
      .OnComplete([self, onAnimationComplete = std::move(onAnimationComplete)] {
        // The completion may destroy the screen, so the reference is looked up afterwards, before
        // the sound is stopped.
        if (onAnimationComplete) onAnimationComplete();
        if (WinScreen* screen = self.Get()) screen->_soundModule.Stop();
      });
}

void WinScreen::CountTotal(int from, int to, float duration) {
  engine::TweenManager::Of(Ctx())
      .To<int>([from] { return from; }, [this](const int& value) { ShowTotal(value); }, to,
               duration)
      .SetTarget(*this);
}

void WinScreen::ShowTotal(int value) {
  // Keeps the stored start equal to the number last shown, even when there is no text to write.
  _startCount = value;
  if (engine::Text* text = _txtFinishMoneyCount.Get()) {
    text->text = Extansions::ToShortNumberName(value);
  }
}

void WinScreen::RequestInterstitial(const char* placement) {
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) {
    Ctx().log().Warning(std::string("WinScreen: no ads front for ") + placement);
    return;
  }
  ads->InterstitialAd(placement);
}

// Covers a screen destroyed before its count completes and stops the sound itself.
void WinScreen::OnDestroy() { _soundModule.Stop(); }

void CoreWinScreen::SetLevelNumber(int levelNumber) {
  if (engine::Text* current = _txtCurrentLevel.Get()) current->text = std::to_string(levelNumber);
  if (engine::Text* next = _txtNextLevel.Get()) next->text = std::to_string(levelNumber + 1);
}

void TutorialWinScreen::SetActive(bool isActive) {
  WinScreen::SetActive(isActive);
  // SetMoneyCount must come before showing, since the count reads its stored start and end here.
  if (isActive) PlayAnimation();
}

}  // namespace towline
