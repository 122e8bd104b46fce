// Offers for a rewarded video: a panel with an apply and a deny button.
// Apply requests the panel's placement (no error callback: a video that does
// not finish leaves the offer up); a finished video flies `RewardSize`
// coins, calls the first-coin handler with the flight's duration and the
// reward at the first landing, hands the reward to the apply handler and
// hides the panel. Deny runs the deny handler and hides. The three handlers
// are single slots: a later `Show` replaces them.
//
// Mends: an offer is decided once. After a finished video or a deny the
// panel ignores both buttons until the next `Show` (a tap during the hide
// clips paid twice). Without a coin animator, or with no coin to fly, the
// first-coin handler runs at once with duration 0, so callers that pay from
// it still pay.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/PanelBase.h"

namespace towline {

class RewardPanel : public PanelBase {
 public:
  using PanelBase::PanelBase;
  using Apply = std::function<void(int)>;
  using Deny = std::function<void()>;
  using FirstMoney = std::function<void(float, int)>;

  engine::Ref<engine::Button> ApplyButton;
  engine::Ref<engine::Button> DenyButton;
  engine::Ref<engine::Text> RewardText;
  std::string RewardTextFormat = "+{0}";
  int RewardSize = 100;
  engine::Ref<FlyMoneyAnimator> _flyMoneyAnim;
  engine::Ref<engine::Transform> _flyMoneyAnimTarget;
  engine::Callback<int> _onApply;
  engine::Callback<> _onDeny;
  engine::Callback<float, int> _onEndFlyFirstMoney;
  std::string _rewardAdLocationName;

  // Replaces the three handlers (an empty one clears its slot; with an owner
  // they go with it), refreshes the texts and shows the panel.
  void Show(Apply onApplyReward, Deny onDenyReward, FirstMoney onEndFlyFirstMoney = {},
            const engine::Object* owner = nullptr);
  // The show step, opening the offer again (for callers that set the
  // handlers themselves and refresh the texts first).
  void Show() override;
  void UpdateTexts();
  bool IsDecided() const { return decided_; }

  void Start() override;

  template <class V>
  void Visit(V& v) {
    PanelBase::Visit(v);
    v.Field("ApplyButton", ApplyButton);
    v.Field("DenyButton", DenyButton);
    v.Field("RewardText", RewardText);
    v.Field("RewardTextFormat", RewardTextFormat);
    v.Field("RewardSize", RewardSize);
    v.Field("_flyMoneyAnim", _flyMoneyAnim);
    v.Field("_flyMoneyAnimTarget", _flyMoneyAnimTarget);
    v.Field("_rewardAdLocationName", _rewardAdLocationName);
  }

 private:
  void RequestVideo();
  void VideoFinished();
  void DenyClicked();
  void FirstMoneyLanded(float duration, int reward);

  bool decided_ = false;
};

// The crusher's offer to multiply the prices of the cars it presses.
class GoldenCrusherScreen : public RewardPanel {
 public:
  using RewardPanel::RewardPanel;

  int multiplicator = 2;
  engine::Ref<engine::Text> multiplicatorText;
  std::string multiplicatorTextFormat = "+{0}";

  int Multiplicator() const { return multiplicator; }

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    RewardPanel::Visit(v);
    v.Field("multiplicator", multiplicator);
    v.Field("multiplicatorText", multiplicatorText);
    v.Field("multiplicatorTextFormat", multiplicatorTextFormat);
  }
};

class TryTransportRewardPanel : public RewardPanel {
 public:
  using RewardPanel::RewardPanel;

  void SetTime(float /*time*/) {}
};

}  // namespace towline
