// The offline-income screen shown at start-up: the amount earned while away
// with two claims, take it or watch a video for the multiplied amount. Coins
// fly for every award paid.
//
// Choices and mends:
//  - The multiplied label shows what the video claim pays (the multiplier
//    applied before the rounding), not the multiplier times the shown text.
//  - The video claim (`RvClaim_ClickHandler`) hides the screen only once the
//    video paid; a skipped or failed video leaves the screen up.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/ui/Graphic.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/OfflineProfit.h"

namespace towline {

class StartGameScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  // Fills and shows the screen when the amount reaches `_minMoneyForShow`;
  // the coin flight is subscribed on the first call in any case.
  void Init(OfflineProfit& offlineProfit);
  // Plays the click clips, hides the screen after `_deactivateDelay`.
  void Start_ClickHandler();
  // The video claim; the click clips and the hide follow a paid video.
  void RvClaim_ClickHandler();

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_txtOfflineMoney", _txtOfflineMoney);
    v.Field("_secondTxtOfflineMoney", _secondTxtOfflineMoney);
    v.Field("_minMoneyForShow", _minMoneyForShow);
    v.Field("_clickAnimations", _clickAnimations);
    v.Field("_deactivateDelay", _deactivateDelay);
    v.Field("_txtMultiplicator", _txtMultiplicator);
    v.Field("_txtMultipliedOfflineMoney", _txtMultipliedOfflineMoney);
    v.Field("_txtMultiplicatorFormatKey", _txtMultiplicatorFormatKey);
    v.Field("_txtMultipliedOfflineMoneyFormat", _txtMultipliedOfflineMoneyFormat);
    v.Field("_secondTxtOfflineMoneyFormat", _secondTxtOfflineMoneyFormat);
    v.Field("MoneyFlyAnim", MoneyFlyAnim);
    v.Field("MoneyFlyTarget", MoneyFlyTarget);
    v.Field("offlineProfit", offlineProfit_);
  }

  engine::Ref<engine::Text> _txtOfflineMoney;
  engine::Ref<engine::Text> _secondTxtOfflineMoney;
  int _minMoneyForShow = 0;
  std::vector<engine::Ref<engine::Animation>> _clickAnimations;
  float _deactivateDelay = 1.0f;
  engine::Ref<engine::Text> _txtMultiplicator;
  engine::Ref<engine::Text> _txtMultipliedOfflineMoney;
  std::string _txtMultiplicatorFormatKey = "HomeScreen.GetXN";
  std::string _txtMultipliedOfflineMoneyFormat = "{0}";
  std::string _secondTxtOfflineMoneyFormat = "CLAIM {0}";
  engine::Ref<FlyMoneyAnimator> MoneyFlyAnim;
  engine::Ref<engine::Transform> MoneyFlyTarget;
  bool SubscribedToOnGetReward = false;

 private:
  void FillTexts(OfflineProfit& offlineProfit, int shown);

  // The upgrade the video claim asks; set by Init, or in scene data.
  engine::Ref<OfflineProfit> offlineProfit_;
};

}  // namespace towline
