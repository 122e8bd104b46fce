// The toll barrier's pass trigger and the pile of cash beside it. When the
// truck's pass ring is full the trigger opens its barrier and charges the
// toll, or (with the remote `gatePopUp`) offers the toll dialogue: pay, or a
// rewarded video that opens without toll and pays a reward. The pile offers
// its reward panel when the truck stops at it.
//
// Mend: a toll is taken once per barrier. With `gatePopUp` off, a full ring
// at a barrier this trigger has opened does nothing, so a truck thrown back
// into the paid barrier's volume is not charged again.
#pragma once

#include <functional>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/tween/TweenAnimation.h"
#include "game/interface/BarrierTriggerDialogue.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/RewardPanel.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/Obstacle.h"

namespace towline {

class BarrierPassTrigger : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;
  using Amount = std::function<void(int)>;
  using Action = std::function<void()>;

  static constexpr const char* kTag = "BarrierPass";
  static constexpr const char* kInterstitial = "interstitial_after_gate";
  static constexpr const char* kReward = "reward_after_gate";

  int _passPrice = 0;
  int _freePassReward = 0;
  engine::Ref<Barrier> TargetBarrier;
  engine::Ref<BarrierTriggerDialogue> _dialoguePanel;
  engine::Ref<FlyMoneyAnimator> _moneyAnimation;
  engine::Ref<engine::Transform> _flyMoneyTarget;
  engine::Event<> OnDeactivate;
  engine::Ref<engine::GameObject> _pileOfCashGO;
  bool _gatePopupIsActive = false;
  bool _pileOfCashIsActive = false;
  bool _dialoguePanelIsShown = false;

  int PassPrice() const { return _passPrice; }
  bool IsOpened() const { return opened_; }

  void TryOpen(Amount onPayPass, Amount onRewardPass, Action onShowDialogueScreen,
               Amount onFlyFirstMoney);
  void Open(bool enableLostPriceText);

  void Awake() override;
  void OnDisable() override;

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("_passPrice", _passPrice);
    v.Field("_freePassReward", _freePassReward);
    v.Field("TargetBarrier", TargetBarrier);
    v.Field("_dialoguePanel", _dialoguePanel);
    v.Field("_moneyAnimation", _moneyAnimation);
    v.Field("_flyMoneyTarget", _flyMoneyTarget);
    v.Field("_pileOfCashGO", _pileOfCashGO);
  }

 private:
  void ShowDialogue(Amount onPayPass, Amount onRewardPass, Amount onFlyFirstMoney);
  void PaidPass(const Amount& onPayPass);
  void RequestFreePass(Amount onRewardPass, Amount onFlyFirstMoney);
  void FreePassFinished(const Amount& onRewardPass, Amount onFlyFirstMoney);
  void HideDialogue();

  bool opened_ = false;
};

class PileOfCashTrigger : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;

  static constexpr const char* kTag = "PileOfCash";

  engine::Ref<RewardPanel> _rewardPanel;
  engine::Ref<engine::TweenAnimation> _fanAnim;
  float _fanAnimMinDuration = 0.0f;
  engine::Ref<engine::ParticleSystem> _windPS;
  float _windPSDelay = 0.0f;
  engine::Ref<engine::GameObject> _moneyGO;
  engine::Ref<engine::ParticleSystem> _denyMoneyDissapearPS;
  float _denyMoneyDissapearPSDelay = 0.0f;
  float _denyMoneyGODeactivateDelay = 0.0f;
  engine::Ref<engine::ParticleSystem> _applyMoneyDissapearPS;
  float _applyMoneyDissapearPSDelay = 0.0f;
  float _applyMoneyGODeactivateDelay = 0.0f;
  engine::Ref<engine::Collider> _selfCollider;

  void ShowOffer(RewardPanel::Apply onApplyReward, RewardPanel::Deny onDenyReward,
                 RewardPanel::FirstMoney onEndFlyFirstMoney);

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("_rewardPanel", _rewardPanel);
    v.Field("_fanAnim", _fanAnim);
    v.Field("_fanAnimMinDuration", _fanAnimMinDuration);
    v.Field("_windPS", _windPS);
    v.Field("_windPSDelay", _windPSDelay);
    v.Field("_moneyGO", _moneyGO);
    v.Field("_denyMoneyDissapearPS", _denyMoneyDissapearPS);
    v.Field("_denyMoneyDissapearPSDelay", _denyMoneyDissapearPSDelay);
    v.Field("_denyMoneyGODeactivateDelay", _denyMoneyGODeactivateDelay);
    v.Field("_applyMoneyDissapearPS", _applyMoneyDissapearPS);
    v.Field("_applyMoneyDissapearPSDelay", _applyMoneyDissapearPSDelay);
    v.Field("_applyMoneyGODeactivateDelay", _applyMoneyGODeactivateDelay);
  }

 private:
  void PlayApply();
  void PlayDeny();
  int Reward() const;
};

// A breakable gate: with the remote `paygateOnOff` on, the first hit of its
// obstacle swaps the intact objects for the broken ones.
class Gate : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<engine::Ref<engine::GameObject>> notBrokenObstacle;
  std::vector<engine::Ref<engine::GameObject>> brokenObstacle;
  engine::Ref<Obstacle> obstacle;

  void SetActive(bool isActive) { gameObject().SetActive(isActive); }
  bool IsBroken() const { return broken_; }

  void Start() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("notBrokenObstacle", notBrokenObstacle);
    v.Field("brokenObstacle", brokenObstacle);
    v.Field("obstacle", obstacle);
  }

 private:
  void Break();
  bool broken_ = false;
};

// A roadside figure that may frown at the truck: one draw when it starts
// decides the clip for every contact.
class TruckStop : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  static constexpr const char* kPlayerTag = "Player";

  engine::Ref<engine::Animation> emojiAnimation;
  int chance = 0;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("emojiAnimation", emojiAnimation);
  }
};

}  // namespace towline
