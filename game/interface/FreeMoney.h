// Free money for a rewarded video: once the timer has run out (six hours by
// default after the last claim) the button plays the video and flies coins
// to the wallet; the shop pays `award` when the first coin lands. Claims are
// also counted per level ("free_money_click_count", restored at every level
// end); the last claim's time is "lastDiamondTime".
//
// Choices and mends:
//  - A missing "lastDiamondTime" is stored (and flushed) as now when the
//    timer is created, so the first claim comes a wait after the first
//    start, not a wait into every run.
//  - A click does nothing while the timer runs, while a claim waits for its
//    video or its first coin, or with no claim left; a skipped, failed or
//    refused video gives nothing and uses no claim.
//  - The claims left drop from the stored count when the video finishes
//    (two overlapping claims paid twice and counted once).
//  - Without a coin animator `OnTakeMoney` comes at once (duration 0).
//  - Without a game controller the button logs one error and nothing
//    restores the claims.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/Clock.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/AnimationHelpers.h"
#include "game/foundation/CallbackList.h"
#include "game/foundation/ProgressbarModule.h"

namespace towline {

class FlyMoneyAnimator;

class FreeMoneyTimerController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  static constexpr const char* kLastTimeKey = "lastDiamondTime";

  int FreeDiamondInterval() const { return freeDiamondInterval; }
  std::int64_t GetTimeToDiamond() const;
  void SaveLastDiamondTime();

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("freeDiamondInterval", freeDiamondInterval);
  }

  int freeDiamondInterval = 21600000;
  engine::TimePoint _lastDiamondTime{};
};

class FreeMoneyButton : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  static constexpr const char* kClicksKey = "free_money_click_count";

  static CallbackList<>& s_onClick(engine::Context& context);

  void TakeMoney_ClickHandler();
  void Activate() { gameObject().SetActive(true); }
  void CheckButtonState();
  int ClaimsLeft() const;
  bool IsTimer() const { return isTimer; }

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("txtTimer", txtTimer);
    v.Field("timeFormat", timeFormat);
    v.Field("txtAward", txtAward);
    v.Field("award", award);
    v.Field("awardFormat", awardFormat);
    v.Field("timerObjects", timerObjects);
    v.Field("buttonObjects", buttonObjects);
    v.Field("timerController", timerController);
    v.Field("progressbarModule", progressbarModule);
    v.Field("flyAnimationModule", flyAnimationModule);
    v.Field("animationTarget", animationTarget);
    v.Field("adLocationName", adLocationName);
    v.Field("_maxClicksCountOnEachLevel", _maxClicksCountOnEachLevel);
    v.Field("_availabilityButtonAnimation", _availabilityButtonAnimation);
    v.Field("_avaibleAnimationName", _avaibleAnimationName);
    v.Field("_unavaibleAnimationName", _unavaibleAnimationName);
    v.Field("_clickAnim", _clickAnim);
  }

  engine::Ref<engine::Text> txtTimer;
  std::string timeFormat = "hh:mm:ss";
  engine::Ref<engine::Text> txtAward;
  int award = 2;
  std::string awardFormat = "GET X{0}";
  std::vector<engine::Ref<engine::GameObject>> timerObjects;
  std::vector<engine::Ref<engine::GameObject>> buttonObjects;
  engine::Ref<FreeMoneyTimerController> timerController;
  ProgressbarModule progressbarModule;
  engine::Ref<FlyMoneyAnimator> flyAnimationModule;
  engine::Ref<engine::Transform> animationTarget;
  std::string adLocationName = "reward_shop_menu";
  engine::Event<int, float> OnTakeMoney;
  engine::Sequence _updateTimerSequence;
  bool isTimer = false;
  int _maxClicksCountOnEachLevel = 2;
  engine::Ref<engine::Animation> _availabilityButtonAnimation;
  std::string _avaibleAnimationName;
  std::string _unavaibleAnimationName;
  engine::Ref<AnimationActivator> _clickAnim;

 private:
  std::int64_t TimeLeft() const;
  bool Busy() const;
  void SetTimerObjects(bool timer);
  void SetAvailabilityAnimation();
  void RequestVideo();
  void VideoFinished();
  void RestoreClaims();

  bool clickPending_ = false;
  bool videoPending_ = false;
  bool coinsPending_ = false;
};

}  // namespace towline
