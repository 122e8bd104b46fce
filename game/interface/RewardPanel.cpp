/*
 * Carries one offer from showing to its outcome, with decided_ as the latch between them. Show
 * clears the latch, and a finished video or a deny sets it before any handler runs, so a handler
 * that triggers the other button's path finds the offer closed. Handlers may destroy the panel,
 * which is why both outcomes keep a Ref to it and test that before going on to Hide.
 */
#include "game/interface/RewardPanel.h"

#include <utility>

#include "game/foundation/AdController.h"
#include "game/interface/TextFormat.h"

namespace towline {
void RewardPanel::Start() {
  if (engine::Button* apply = ApplyButton.Get()) {
    apply->onClick.AddListener(*this, [this] { RequestVideo(); });
  }
  if (engine::Button* deny = DenyButton.Get()) {
    deny->onClick.RemoveAllListeners();
    deny->onClick.AddListener(*this, [this] { DenyClicked(); });
  }
}

void RewardPanel::Show(Apply onApplyReward, Deny onDenyReward, FirstMoney onEndFlyFirstMoney,
                       const engine::Object* owner) {
  SetHandler(_onApply, std::move(onApplyReward), owner);
  SetHandler(_onDeny, std::move(onDenyReward), owner);
  SetHandler(_onEndFlyFirstMoney, std::move(onEndFlyFirstMoney), owner);
  UpdateTexts();
  Show();
}

void RewardPanel::Show() {
  decided_ = false;
  ShowStep();
}

void RewardPanel::UpdateTexts() {
  if (engine::Text* text = RewardText.Get()) {
    text->text = FormatText(RewardTextFormat, RewardSize);
  }
}

void RewardPanel::RequestVideo() {
  if (decided_) return;
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) {
    Ctx().log().Warning("RewardPanel: no ads front for " + _rewardAdLocationName);
    return;
  }
  ads->RewardAd(
      _rewardAdLocationName, [this] { VideoFinished(); }, {}, this);
}

void RewardPanel::VideoFinished() {
  // Requesting does not set the latch, so a deny can come while the video is pending; its finish
  // then pays nothing.
  if (decided_) return;
  decided_ = true;
  // Copied so that the flight, the first-coin handler and the apply handler get one amount even if
  // RewardSize changes meanwhile.
  const int reward = RewardSize;
  engine::Ref<RewardPanel> self(this);
  FlyMoneyAnimator* animator = _flyMoneyAnim.Get();
  if (animator != nullptr && reward > 0) {
    animator->PlayAnimation(reward, _flyMoneyAnimTarget.Get(), [self, reward](float duration) {
      if (RewardPanel* panel = self.Get()) panel->FirstMoneyLanded(duration, reward);
    });
  } else {
    FirstMoneyLanded(0.0f, reward);
    if (!self.IsAlive()) return;
  }
  _onApply.Invoke(reward);
  if (!self.IsAlive()) return;
  Hide();
}

void RewardPanel::FirstMoneyLanded(float duration, int reward) {
  _onEndFlyFirstMoney.Invoke(duration, reward);
}

void RewardPanel::DenyClicked() {
  if (decided_) return;
  decided_ = true;
  engine::Ref<RewardPanel> self(this);
  _onDeny.Invoke();
  if (!self.IsAlive()) return;
  Hide();
}

void GoldenCrusherScreen::Awake() {
  if (engine::Text* text = multiplicatorText.Get()) {
    // With the default format and a multiplicator of 2 this shows "+2".
    text->text = FormatText(multiplicatorTextFormat, multiplicator);
  }
}

}  // namespace towline
