/*
 * Pays out money for a rewarded video, limited by a wait between claims and by a stored number of
 * claims that level ends restore. A click passes through the click animation, the video and the
 * coin flight, with a pending flag for each stage to refuse further clicks. The payment is
 * announced when the first coin lands, while the wait and the claim count are updated as soon as
 * the video finishes. A shared click list makes the other buttons recheck their state.
 */
#include "game/interface/FreeMoney.h"

#include <algorithm>

#include "engine/data/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/AdController.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/GameFlowLink.h"
#include "game/interface/TextFormat.h"
#include "game/truck/ObjectSwitch.h"

namespace towline {
namespace {

// Kept as a service, so the list belongs to one engine context rather than to the whole process.
struct FreeMoneyStatics : engine::Service {
  explicit FreeMoneyStatics(engine::Context&) {}
  CallbackList<> s_onClick;
};

}  // namespace

// ---- FreeMoneyTimerController ---------------------------------------------------

void FreeMoneyTimerController::Awake() {
  auto& store = Ctx().Get<engine::KeyValueStore>();
  const engine::Clock& clock = Ctx().Get<engine::Clock>();
  // On the first start the present moment is stored as the last claim, so the first wait lasts a
  // full interval.
  if (!store.HasKey(kLastTimeKey)) {
    store.SetString(kLastTimeKey, clock.NowText());
    store.Flush();
  }
  _lastDiamondTime = clock.Parse(store.GetString(kLastTimeKey, clock.NowText()));
}

// Milliseconds until the next claim, never below 0. With an interval of 60000, a claim 20 seconds
// ago gives 40000, and one 70 seconds ago gives 0.
std::int64_t FreeMoneyTimerController::GetTimeToDiamond() const {
  const engine::TimePoint next =
      engine::AddMilliseconds(_lastDiamondTime, static_cast<double>(freeDiamondInterval));
  return std::max<std::int64_t>(
      0, engine::MillisecondsBetween(Ctx().Get<engine::Clock>().Now(), next));
}

// The write is not flushed here; `VideoFinished` flushes the store once it has lowered the claim
// count.
void FreeMoneyTimerController::SaveLastDiamondTime() {
  const engine::Clock& clock = Ctx().Get<engine::Clock>();
  _lastDiamondTime = clock.Now();
  Ctx().Get<engine::KeyValueStore>().SetString(kLastTimeKey, engine::FormatUtc(_lastDiamondTime));
}

// ---- FreeMoneyButton ------------------------------------------------------------

CallbackList<>& FreeMoneyButton::s_onClick(engine::Context& context) {
  return context.Get<FreeMoneyStatics>().s_onClick;
}

// Without a timer controller there is no wait.
std::int64_t FreeMoneyButton::TimeLeft() const {
  const FreeMoneyTimerController* timer = timerController.Get();
  return timer != nullptr ? timer->GetTimeToDiamond() : 0;
}

int FreeMoneyButton::ClaimsLeft() const {
  // Until a count has been stored, the full allowance applies.
  return Ctx().Get<engine::KeyValueStore>().GetInt(kClicksKey, _maxClicksCountOnEachLevel);
}

void FreeMoneyButton::Awake() {
  s_onClick(Ctx()).Add(*this, [this] { CheckButtonState(); });
  if (engine::Text* text = txtAward.Get()) text->text = FormatText(awardFormat, award);
  const std::int64_t t = TimeLeft();
  // Set to the opposite of the real state on purpose, so that `CheckButtonState` sees a change and
  // switches the objects: with no time left it starts as true and is turned to false.
  isTimer = t == 0;
  const FreeMoneyTimerController* timer = timerController.Get();
  const float interval = timer != nullptr ? static_cast<float>(timer->FreeDiamondInterval()) : 0.0f;
  if (progressbarModule.HasImage()) progressbarModule.Init(static_cast<float>(t), 0.0f, interval);
  CheckButtonState();
  SetAvailabilityAnimation();
  engine::Event<>* onEndLevel = Ctx().Get<GameFlowLink>().OnEndLevel();
  if (onEndLevel == nullptr) {
    Ctx().log().Error("FreeMoneyButton: no game controller; claims are not restored at level ends");
    return;
  }
  onEndLevel->Add(*this, [this] { RestoreClaims(); });
}

void FreeMoneyButton::RestoreClaims() {
  auto& store = Ctx().Get<engine::KeyValueStore>();
  store.SetInt(kClicksKey, _maxClicksCountOnEachLevel);
  store.Flush();
  SetAvailabilityAnimation();
}

void FreeMoneyButton::SetTimerObjects(bool timer) {
  SetActiveIfSet(timerObjects, timer);
  SetActiveIfSet(buttonObjects, !timer);
  isTimer = timer;
}

// Acts on changes between waiting and ready, then refreshes the text and bar while waiting.
// Entering the wait starts an endless sequence that calls this method each second; the call that
// finds no time left kills it.
void FreeMoneyButton::CheckButtonState() {
  const std::int64_t t = TimeLeft();
  if (t == 0 && isTimer) {
    SetTimerObjects(false);
    Extansions::SafeKill(_updateTimerSequence);
  } else if (t > 0 && !isTimer) {
    SetTimerObjects(true);
    Extansions::SafeKill(_updateTimerSequence);
    _updateTimerSequence = engine::TweenManager::Of(Ctx()).MakeSequence();
    _updateTimerSequence.AppendCallback([this] { CheckButtonState(); })
        .AppendInterval(1.0f)
        .SetLoops(-1)
        .SetTarget(*this);
  }
  if (!isTimer) return;
  const std::int64_t shown = TimeLeft();
  if (engine::Text* text = txtTimer.Get()) {
    text->text = Extansions::ToTimeFormat(
        static_cast<int>(std::min<std::int64_t>(shown, INT32_MAX)), timeFormat);
  }
  if (progressbarModule.HasImage()) {
    // The glide lasts one second, the same as the polling interval, so the bar moves without
    // pauses.
    progressbarModule.SetValue(static_cast<float>(shown), 1.0f, engine::Ease::Linear);
  }
}

void FreeMoneyButton::SetAvailabilityAnimation() {
  Extansions::SafePlay(_availabilityButtonAnimation,
                       ClaimsLeft() < 1 ? _unavaibleAnimationName : _avaibleAnimationName);
}

bool FreeMoneyButton::Busy() const {
  if (clickPending_ || coinsPending_) return true;
  // A pending video blocks clicks just as long as the ads front also reports this location's
  // reward in process.
  if (!videoPending_) return false;
  const AdController* ads = AdController::Instance(Ctx());
  return ads != nullptr && ads->RewardInProcess(adLocationName);
}

void FreeMoneyButton::TakeMoney_ClickHandler() {
  if (Busy() || TimeLeft() > 0 || ClaimsLeft() < 1) return;
  // Blocks further clicks during the click animation; `request` clears it before asking for the
  // video.
  clickPending_ = true;
  engine::Ref<FreeMoneyButton> self(this);
  const auto request = [self] {
    if (FreeMoneyButton* button = self.Get(); button != nullptr && button->IsAlive()) {
      button->clickPending_ = false;
      button->RequestVideo();
    }
  };
  if (AnimationActivator* click = _clickAnim.Get()) {
    click->PlayAnimation(request, this);
  } else {
    request();
  }
}

void FreeMoneyButton::RequestVideo() {
  AdController* ads = AdController::Instance(Ctx());
  if (ads == nullptr) {
    Ctx().log().Warning("FreeMoneyButton: no ads front for " + adLocationName);
    return;
  }
  // Set before the request, so a callback that came during the call would clear it and not be
  // overwritten.
  videoPending_ = true;
  ads->RewardAd(
      adLocationName, [this] { VideoFinished(); }, [this] { videoPending_ = false; }, this);
}

void FreeMoneyButton::VideoFinished() {
  videoPending_ = false;
  coinsPending_ = true;
  // Copied, so a change of `award` during the flight does not alter what is paid out.
  const int paid = award;
  engine::Ref<FreeMoneyButton> self(this);
  const auto landed = [self, paid](float duration) {
    FreeMoneyButton* button = self.Get();
    if (button == nullptr || !button->IsAlive()) return;
    button->coinsPending_ = false;
    button->OnTakeMoney.Invoke(paid, duration);
  };
  FlyMoneyAnimator* coins = flyAnimationModule.Get();
  // An award of 0 must not go to the animator: it would make no landing call, and `coinsPending_`
  // would stay set. Paying at once clears it.
  if (coins != nullptr && paid > 0) {
    coins->PlayAnimation(paid, animationTarget.Get(), landed);
  } else {
    landed(0.0f);
  }
  // On the direct path the payment's listeners have already run and may have destroyed the button.
  if (!self.IsAlive()) return;
  // The claim time is saved first, so the check that follows finds time left and switches to the
  // wait.
  if (FreeMoneyTimerController* timer = timerController.Get()) timer->SaveLastDiamondTime();
  CheckButtonState();
  if (progressbarModule.HasImage()) {
    const FreeMoneyTimerController* timer = timerController.Get();
    const float interval =
        timer != nullptr ? static_cast<float>(timer->FreeDiamondInterval()) : 0.0f;
    progressbarModule.Init(interval, 0.0f, interval);
  }
  // A ready button runs no poll, so this call is what prompts it to look at its timer again.
  s_onClick(Ctx()).Invoke();
  if (!self.IsAlive()) return;
  auto& store = Ctx().Get<engine::KeyValueStore>();
  // Taking one from 3 claims stores 2, and the floor keeps the count from going below 0.
  const int left = std::max(ClaimsLeft() - 1, 0);
  store.SetInt(kClicksKey, left);
  store.Flush();
  RunEvents::Report(*this, "free_money", {{"award", paid}, {"left", left}});
  SetAvailabilityAnimation();
}

}  // namespace towline
