/*
 * Turns an offline-profit object into a claim screen: Init reads the plain award, FillTexts writes
 * the amounts, and the screen opens if the award is large enough. Both claims end in
 * Start_ClickHandler, the video one by way of a callback. The coin flight hangs on the award event
 * instead of the buttons, so it follows the amount that the event carries.
 */
#include "game/interface/StartGameScreen.h"

#include "engine/anim/Animation.h"
#include "engine/services/Localization.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/Interval.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/OfflineProfit.h"
#include "game/interface/TextFormat.h"

namespace towline {
namespace {

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (engine::Text* t = text.Get()) t->text = std::move(value);
}

}  // namespace

void StartGameScreen::Init(OfflineProfit& offlineProfit) {
  offlineProfit_ = &offlineProfit;
  const int shown = offlineProfit.PlainAward();
  // Init may run again with the flag already set; a second handler would fly the coins twice for
  // one award.
  if (!SubscribedToOnGetReward) {
    offlineProfit.OnGetOfflineAward.Add(*this, [this](int award) {
      if (FlyMoneyAnimator* coins = MoneyFlyAnim.Get())
        coins->PlayAnimation(award, MoneyFlyTarget.Get());
    });
    SubscribedToOnGetReward = true;
  }
  // An amount equal to the minimum still shows: with the default of 0, an award of 0 opens the
  // screen.
  if (shown < _minMoneyForShow) return;
  FillTexts(offlineProfit, shown);
  SetActive(true);
}

void StartGameScreen::FillTexts(OfflineProfit& offlineProfit, int shown) {
  const std::string amount = Extansions::ToShortNumberName(shown);
  SetText(_txtOfflineMoney, amount);
  SetText(_secondTxtOfflineMoney, FormatText(_secondTxtOfflineMoneyFormat, amount));
  // The label drops the fraction while VideoAward supplies the amount below, so the two shown
  // numbers need not multiply out exactly.
  const int multiplier = TruncateToInt(offlineProfit.OfflineProfitMultiplicator());
  SetText(
      _txtMultiplicator,
      FormatText(Ctx().Get<engine::Localization>().Get(_txtMultiplicatorFormatKey), multiplier));
  SetText(_txtMultipliedOfflineMoney,
          FormatText(_txtMultipliedOfflineMoneyFormat,
                     Extansions::ToShortNumberName(offlineProfit.VideoAward())));
}

void StartGameScreen::Start_ClickHandler() {
  for (const auto& animation : _clickAnimations) Extansions::SafePlay(animation);
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .AppendInterval(_deactivateDelay)
      .AppendCallback([this] { SetActive(false); })
      .SetTarget(*this);
}

void StartGameScreen::RvClaim_ClickHandler() {
  OfflineProfit* offlineProfit = offlineProfit_.Get();
  if (offlineProfit == nullptr) return;
  // The callback holds a Ref and tests it when it runs, because the screen may be gone by the time
  // the video ends.
  engine::Ref<StartGameScreen> self(this);
  offlineProfit->GetRvOfflineAward([self] {
    if (StartGameScreen* screen = self.Get()) screen->Start_ClickHandler();
  });
}

}  // namespace towline
