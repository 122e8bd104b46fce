/*
 * Runs the roadside triggers: a toll charged at once or settled in a dialogue, a cash offer with
 * an ending for each answer, a gate that breaks once and a figure that may react to the truck. The
 * toll and the cash offer report the outcome as a run event and then call the caller back. A
 * callback may destroy the trigger, so they keep a weak reference to it and test that before using
 * members again. Gate and TruckStop settle their behaviour in Start.
 */
#include "game/levels/BarrierPassTrigger.h"

#include <utility>

#include "engine/core/Context.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/RunEvents.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

// A paid toll and a declined pile share this one placement; without an ad controller the game goes
// on with no ad.
void Interstitial(engine::Context& context) {
  if (AdController* ads = AdController::Instance(context)) {
    ads->InterstitialAd(BarrierPassTrigger::kInterstitial);
  }
}

}  // namespace

// Without remote settings both flags keep their default of false, so tolls are charged without a
// dialogue and the pile object is switched off.
void BarrierPassTrigger::Awake() {
  const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx());
  if (settings != nullptr) {
    _gatePopupIsActive = settings->gameplaySettings.gatePopUp;
    _pileOfCashIsActive = settings->gameplaySettings.pileOCash;
  }
  if (engine::GameObject* pile = _pileOfCashGO.Get()) pile->SetActive(_pileOfCashIsActive);
}

void BarrierPassTrigger::OnDisable() {
  if (!OnDeactivate.Empty()) OnDeactivate.Invoke();
}

void BarrierPassTrigger::Open(bool enableLostPriceText) {
  opened_ = true;
  Barrier* barrier = TargetBarrier.Get();
  if (barrier == nullptr) {
    Ctx().log().Error("Target barrier not initialized");
    return;
  }
  barrier->Open(enableLostPriceText);
}

void BarrierPassTrigger::TryOpen(Amount onPayPass, Amount onRewardPass, Action onShowDialogueScreen,
                                 Amount onFlyFirstMoney) {
  if (!_gatePopupIsActive) {
    if (opened_) return;
    Open(true);
    RunEvents::Report(*this, "toll", {{"price", _passPrice}, {"result", "paid"}});
    // Calling out last means nothing here touches the trigger once the caller's code has run.
    if (onPayPass) onPayPass(_passPrice);
    return;
  }
  // HideDialogue leaves this flag set, so a ring filled again after an answer does not bring the
  // dialogue back.
  if (_dialoguePanelIsShown) return;
  engine::Ref<BarrierPassTrigger> self(this);
  ShowDialogue(std::move(onPayPass), std::move(onRewardPass), std::move(onFlyFirstMoney));
  if (!self.IsAlive()) return;
  RunEvents::Report(*this, "toll", {{"price", _passPrice}, {"result", "dialogue"}});
  if (onShowDialogueScreen) onShowDialogueScreen();
  if (self.IsAlive()) _dialoguePanelIsShown = true;
}

void BarrierPassTrigger::ShowDialogue(Amount onPayPass, Amount onRewardPass,
                                      Amount onFlyFirstMoney) {
  BarrierTriggerDialogue* dialogue = _dialoguePanel.Get();
  if (dialogue == nullptr) {
    Ctx().log().Error("BarrierPassTrigger " + gameObject().name() + ": no dialogue");
    return;
  }
  // The answer may come after TryOpen has returned, so the closures take ownership of the caller's
  // callbacks.
  dialogue->Show([this, pay = std::move(onPayPass)] { PaidPass(pay); },
                 [this, reward = std::move(onRewardPass), first = std::move(onFlyFirstMoney)] {
                   RequestFreePass(reward, first);
                 },
                 _passPrice, _freePassReward, this);
}

void BarrierPassTrigger::PaidPass(const Amount& onPayPass) {
  engine::Ref<BarrierPassTrigger> self(this);
  Interstitial(Ctx());
  Open(true);
  RunEvents::Report(*this, "toll", {{"price", _passPrice}, {"result", "paid"}});
  if (onPayPass) onPayPass(_passPrice);
  if (!self.IsAlive()) return;
  Ctx().log().Info("OnDenyGateReward");
  HideDialogue();
}

void BarrierPassTrigger::RequestFreePass(Amount onRewardPass, Amount onFlyFirstMoney) {
  AdController* ads = AdController::Instance(Ctx());
  // Returning here neither opens the barrier nor hides the dialogue.
  if (ads == nullptr) {
    Ctx().log().Warning("BarrierPassTrigger: no ads front for " + std::string(kReward));
    return;
  }
  ads->RewardAd(
      kReward,
      [this, reward = std::move(onRewardPass), first = std::move(onFlyFirstMoney)] {
        FreePassFinished(reward, first);
      },
      {}, this);
}

void BarrierPassTrigger::FreePassFinished(const Amount& onRewardPass, Amount onFlyFirstMoney) {
  BarrierTriggerDialogue* dialogue = _dialoguePanel.Get();
  // When TakeDecision returns false the free pass ends here, with no reward, report or opening;
  // with no dialogue set the pass goes through.
  if (dialogue != nullptr && !dialogue->TakeDecision()) return;
  engine::Ref<BarrierPassTrigger> self(this);
  // Copied because the animation's callback may run after the trigger is gone: it captures the
  // number and not this.
  const int reward = _freePassReward;
  RunEvents::Report(*this, "toll", {{"price", _passPrice}, {"result", "free"}});
  FlyMoneyAnimator* animator = _moneyAnimation.Get();
  // A reward of 50 with an animator set hands the first callback to the coin animation, which
  // passes it 50 whatever float it receives; a reward of 0, or no animator, calls it at once.
  if (animator != nullptr && reward > 0) {
    animator->PlayAnimation(reward, _flyMoneyTarget.Get(),
                            [first = std::move(onFlyFirstMoney), reward](float) {
                              if (first) first(reward);
                            });
  } else if (onFlyFirstMoney) {
    // Without coins to fly the reward is still paid.
    onFlyFirstMoney(reward);
    if (!self.IsAlive()) return;
  }
  if (onRewardPass) onRewardPass(reward);
  if (!self.IsAlive()) return;
  Open(false);
  HideDialogue();
  Ctx().log().Info("OnApplyGateReward");
}

void BarrierPassTrigger::HideDialogue() {
  if (BarrierTriggerDialogue* dialogue = _dialoguePanel.Get()) dialogue->Hide();
}

void PileOfCashTrigger::Awake() {
  // Visit does not list this field, so the collider on the own object fills it; PlayApply later
  // switches it off.
  if (!_selfCollider) _selfCollider = GetComponent<engine::Collider>();
}

int PileOfCashTrigger::Reward() const {
  const RewardPanel* panel = _rewardPanel.Get();
  return panel != nullptr ? panel->RewardSize : 0;
}

void PileOfCashTrigger::ShowOffer(RewardPanel::Apply onApplyReward, RewardPanel::Deny onDenyReward,
                                  RewardPanel::FirstMoney onEndFlyFirstMoney) {
  RewardPanel* panel = _rewardPanel.Get();
  if (panel == nullptr) {
    Ctx().log().Error("PileOfCashTrigger " + gameObject().name() + ": no reward panel");
    return;
  }
  RunEvents::Report(*this, "pile", {{"reward", Reward()}, {"result", "offered"}});
  panel->Show(
      [this, apply = std::move(onApplyReward)](int reward) {
        engine::Ref<PileOfCashTrigger> self(this);
        RunEvents::Report(*this, "pile", {{"reward", reward}, {"result", "applied"}});
        if (apply) apply(reward);
        if (!self.IsAlive()) return;
        PlayApply();
        Ctx().log().Info("OnApplyPileOfCash");
      },
      [this, deny = std::move(onDenyReward)] {
        engine::Ref<PileOfCashTrigger> self(this);
        Interstitial(Ctx());
        RunEvents::Report(*this, "pile", {{"reward", Reward()}, {"result", "denied"}});
        if (deny) deny();
        if (!self.IsAlive()) return;
        PlayDeny();
        Ctx().log().Info("OnDenyPileOfCash");
      },
      std::move(onEndFlyFirstMoney), this);
}

void PileOfCashTrigger::PlayApply() {
  engine::Ref<PileOfCashTrigger> self(this);
  // The waits add up: with delays of 0.5 and 1.0 the particles start after 0.5 s and the money
  // object goes off after 1.5 s.
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .SetTarget(*this)
      .AppendInterval(_applyMoneyDissapearPSDelay)
      .AppendCallback([self] {
        if (self) Extansions::SafePlay(self->_applyMoneyDissapearPS);
      })
      .AppendInterval(_applyMoneyGODeactivateDelay)
      .AppendCallback([self] {
        if (self) SetActiveIfSet(self->_moneyGO, false);
      });
  // Disabled at once and not in the sequence, so the truck cannot set off the pile again while the
  // effects play.
  if (engine::Collider* collider = _selfCollider.Get()) collider->SetEnabled(false);
}

void PileOfCashTrigger::PlayDeny() {
  if (engine::TweenAnimation* fan = _fanAnim.Get()) {
    fan->duration = _fanAnimMinDuration;
    fan->RecreateTweenAndPlay();
  }
  engine::Ref<PileOfCashTrigger> self(this);
  // Delays of 0.2, 0.3 and 0.5 start the wind at 0.2 s, the money's particles at 0.5 s and hide
  // the money at 1.0 s.
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .SetTarget(*this)
      .AppendInterval(_windPSDelay)
      .AppendCallback([self] {
        if (self) Extansions::SafePlay(self->_windPS);
      })
      .AppendInterval(_denyMoneyDissapearPSDelay)
      .AppendCallback([self] {
        if (self) Extansions::SafePlay(self->_denyMoneyDissapearPS);
      })
      .AppendInterval(_denyMoneyGODeactivateDelay)
      .AppendCallback([self] {
        if (self) SetActiveIfSet(self->_moneyGO, false);
      });
}

void Gate::Start() {
  const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx());
  // The switch is read once: without settings, or with it off, nothing subscribes and the gate
  // stays whole however often it is hit.
  if (settings == nullptr || !settings->gameplaySettings.paygateOnOff) return;
  Obstacle* hit = obstacle.Get();
  if (hit == nullptr) {
    Ctx().log().Warning("Gate " + gameObject().name() + ": no obstacle; it never breaks");
    return;
  }
  hit->OnHit.Add(*this, [this] { Break(); });
}

void Gate::Break() {
  if (broken_) return;
  broken_ = true;
  RunEvents::Report(*this, "gate", {{"name", gameObject().name()}});
  SetActiveIfSet(notBrokenObstacle, false);
  for (const auto& object : brokenObstacle) {
    if (engine::GameObject* live = object.Get()) live->SetActive(true);
  }
}

void TruckStop::Start() { chance = Ctx().random().Range(0, 3); }

void TruckStop::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(kPlayerTag)) return;
  // A draw of 1 picks the first clip and 0 the second; with another value the figure stays still
  // at every contact.
  const char* clip = chance == 1 ? "EmojiAngry" : chance == 0 ? "EmojiAngry_2" : nullptr;
  if (clip == nullptr) return;
  engine::Animation* animation = emojiAnimation.Get();
  if (animation == nullptr) return;
  RunEvents::Report(*this, "emoji", {{"clip", clip}});
  animation->Play(clip);
}

}  // namespace towline
