/*
 * Takes ad requests by placement name, passes them to the ads service and turns its answers into
 * callbacks. A request normally enters its placement in an in-process list, reports itself, raises
 * the start list and waits. The answer is reported, takes the placement out and runs the combined
 * callback. The current controller and the subscriber lists sit in a service of the context, not
 * in the controller. Separately, the ads service's started and shown events switch sound and
 * vibration off and back.
 */
#include "game/foundation/AdController.h"

#include <algorithm>

#include "engine/services/Ads.h"
#include "engine/services/Localization.h"
#include "engine/services/Platform.h"
#include "engine/services/Sdk.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/LocalisationKeys.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/Statics.h"
#include "game/foundation/TarselGameSettings.h"

namespace towline {
namespace {

void ReportRequest(const engine::Component& from, const std::string& placement, const char* kind) {
  RunEvents::Report(from, "ad_request", {{"placement", placement}, {"kind", kind}});
}

void ReportResult(const engine::Component& from, const std::string& placement, const char* result) {
  RunEvents::Report(from, "ad_result", {{"placement", placement}, {"result", result}});
}

const char* ResultName(engine::VideoResult result) {
  switch (result) {
    case engine::VideoResult::Finished:
      return "finished";
    case engine::VideoResult::Skipped:
      return "skipped";
    case engine::VideoResult::FailedNoInternet:
      return "offline";
    // Breaks out to the shared return, so a value outside the enumerators is also reported as
    // failed.
    case engine::VideoResult::Failed:
      break;
  }
  return "failed";
}

// Per-context state in place of process-wide statics, so two contexts do not share subscribers or
// a controller. A Ref can outlive its component, hence the IsAlive tests in Instance and Awake.
struct AdStatics : engine::Service {
  explicit AdStatics(engine::Context&) {}
  engine::Ref<AdController> _instance;
  CallbackList<> s_OnStartReward;
  CallbackList<> s_OnCompleteReward;
  CallbackList<> s_OnStartInterstitial;
  CallbackList<> s_OnCompleteInterstitial;
};

AdStatics& Statics(engine::Context& context) { return context.Get<AdStatics>(); }

// A static list of the running context; an inert one without it.
CallbackList<>& RunningList(std::string_view caller, CallbackList<> AdStatics::*list) {
  // The member pointer picks which list to return, so one lookup serves all the list accessors
  // without a context.
  return OnRunning(
      caller, [list](engine::Context& c) -> CallbackList<>& { return Statics(c).*list; },
      CallbackList<>::Inert());
}

// Removes the first match only, which is enough because a request adds a placement only when it is
// not already held. An unknown name changes nothing.
void Erase(std::vector<std::string>& list, const std::string& placement) {
  const auto it = std::find(list.begin(), list.end(), placement);
  if (it != list.end()) {
    list.erase(it);
  }
}

bool Holds(const std::vector<std::string>& list, const std::string& placement) {
  return std::find(list.begin(), list.end(), placement) != list.end();
}

// The caller's callback (skipped once its owner is gone), then the static
// subscribers captured at the request.
AdController::Action Combine(AdController::Action caller, engine::detail::OwnerToken owner,
                             CallbackList<>::Snapshot statics) {
  // The closure owns its three parts, since it may run long after the request has returned.
  return [caller = std::move(caller), owner = std::move(owner), statics = std::move(statics)] {
    if (caller && owner.Alive()) {
      caller();
    }
    statics();
  };
}

}  // namespace

AdController* AdController::Instance(engine::Context& context) {
  const AdStatics& s = Statics(context);
  return s._instance.IsAlive() ? s._instance.Get() : nullptr;
}
CallbackList<>& AdController::s_OnStartReward(engine::Context& context) {
  return Statics(context).s_OnStartReward;
}
CallbackList<>& AdController::s_OnCompleteReward(engine::Context& context) {
  return Statics(context).s_OnCompleteReward;
}
CallbackList<>& AdController::s_OnStartInterstitial(engine::Context& context) {
  return Statics(context).s_OnStartInterstitial;
}
CallbackList<>& AdController::s_OnCompleteInterstitial(engine::Context& context) {
  return Statics(context).s_OnCompleteInterstitial;
}

AdController* AdController::Instance() {
  return OnRunning("AdController::Instance", [](engine::Context& c) { return Instance(c); });
}
CallbackList<>& AdController::s_OnStartReward() {
  return RunningList("AdController::s_OnStartReward", &AdStatics::s_OnStartReward);
}
CallbackList<>& AdController::s_OnCompleteReward() {
  return RunningList("AdController::s_OnCompleteReward", &AdStatics::s_OnCompleteReward);
}
CallbackList<>& AdController::s_OnStartInterstitial() {
  return RunningList("AdController::s_OnStartInterstitial", &AdStatics::s_OnStartInterstitial);
}
CallbackList<>& AdController::s_OnCompleteInterstitial() {
  return RunningList("AdController::s_OnCompleteInterstitial",
                     &AdStatics::s_OnCompleteInterstitial);
}

void AdController::Awake() {
  AdStatics& s = Statics(Ctx());
  // The first live controller wins. A later one destroys only this component and returns before
  // subscribing, so the ad events are not handled twice.
  if (s._instance.IsAlive() && s._instance.Get() != this) {
    Ctx().Destroy(*this);
    return;
  }
  s._instance = this;
  auto& ads = Ctx().Get<engine::Ads>();
  ads.OnAdStarted.Add(this, &AdController::OnAdStarted);
  ads.OnAdShown.Add(*this, [this](std::string) { OnAdShown(); });
  ads.SetBannerEnabled(true);
}

void AdController::OnDestroy() {
  AdStatics& s = Statics(Ctx());
  // The comparison keeps a destroyed duplicate from clearing the entry of the controller that won.
  if (s._instance.Get() == this) {
    s._instance.Reset();
  }
}

bool AdController::RewardInProcess(const std::string& placement) const {
  return Holds(_rvInProcess, placement);
}
bool AdController::InterstitialInProcess(const std::string& placement) const {
  return Holds(_interstitialInProcess, placement);
}

void AdController::RewardAd(const std::string& adLocationName, Action onAdFinish, Action onAdError,
                            const engine::Object* owner) {
  // A repeat while the placement is pending is dropped whole: no report, no start event, and
  // neither of its callbacks is ever called.
  if (Holds(_rvInProcess, adLocationName)) {
    return;
  }
  _rvInProcess.push_back(adLocationName);
  engine::Context& context = Ctx();
  DebugX::ColorMessage(context, "AdController:: RewardAd " + adLocationName, engine::Color::Cyan());
  ReportRequest(*this, adLocationName, "rewarded");

  // An offline request does not reach the ads service or raise the start list. The popup gets only
  // the complete subscribers, so neither onAdFinish nor onAdError runs on this path, and the
  // placement is freed without waiting for the popup.
  if (!context.Get<engine::Platform>().IsInternetReachable()) {
    ReportResult(*this, adLocationName, "offline");
    context.Get<engine::Sdk>().ShowInfoPopup(
        Combine({}, {}, s_OnCompleteReward(context).Capture()));
    Erase(_rvInProcess, adLocationName);
    return;
  }

  s_OnStartReward(context).Invoke();
  // Captured after the start list has run, so a complete subscriber added by a start handler is
  // included.
  const CallbackList<>::Snapshot complete = s_OnCompleteReward(context).Capture();
  const engine::detail::OwnerToken token = engine::detail::TokenOf(owner);
  // Both end in the same snapshot and a result leads to just one of them, so the complete
  // subscribers are told whether or not the video was finished.
  Action finish = Combine(std::move(onAdFinish), token, complete);
  Action error = Combine(std::move(onAdError), token, complete);

  context.Get<engine::Ads>().ShowRewardedVideo(
      adLocationName,
      [this, adLocationName, finish, error](engine::VideoResult result) {
        ReportResult(*this, adLocationName, ResultName(result));
        if (result == engine::VideoResult::Finished) {
          // Freed before the callback, so a callback that asks for the same placement again is not
          // dropped by the check at the top.
          Erase(_rvInProcess, adLocationName);
          finish();
          return;
        }
        if (result == engine::VideoResult::Skipped) {
          Erase(_rvInProcess, adLocationName);
          error();
          return;
        }
        // Failed and FailedNoInternet both arrive here. The placement stays held and the error
        // callback waits until the popup's own callback runs, so new requests for it are dropped
        // until then.
        engine::Context& c = Ctx();
        const std::string text =
            c.Get<engine::Localization>().Get(LocalisationKeys::PopupNoConnection_NoAdToShow);
        c.Get<engine::Sdk>().ShowInfoPopup(
            text,
            [this, adLocationName, error] {
              Erase(_rvInProcess, adLocationName);
              error();
            },
            this);
      },
      this);
}

// Unlike a rewarded request, this has no offline branch and no error callback: the service's one
// answer is reported as closed and completes the request.
void AdController::InterstitialAd(const std::string& adLocationName, Action onComplete,
                                  const engine::Object* owner) {
  if (Holds(_interstitialInProcess, adLocationName)) {
    return;
  }
  _interstitialInProcess.push_back(adLocationName);
  engine::Context& context = Ctx();
  DebugX::ColorMessage(context, "AdController:: InterstitialAd " + adLocationName,
                       engine::Color::Cyan());
  ReportRequest(*this, adLocationName, "interstitial");
  // Captured before the start list is raised, the other way round from RewardAd, so a complete
  // subscriber added by a start handler counts only from the next request.
  Action complete = Combine(std::move(onComplete), engine::detail::TokenOf(owner),
                            s_OnCompleteInterstitial(context).Capture());
  s_OnStartInterstitial(context).Invoke();
  context.Get<engine::Ads>().ShowInterstitial(
      adLocationName,
      [this, adLocationName, complete] {
        ReportResult(*this, adLocationName, "closed");
        Erase(_interstitialInProcess, adLocationName);
        complete();
      },
      this);
}

void AdController::OnAdStarted() {
  engine::Context& context = Ctx();
  // With sound on and vibration off, the first event saves true and false. A second event before
  // the ad-shown one would read the muted values, false and false, so it must not save again.
  if (!_muted) {
    _soundWasEnabled = TarselGameSettings::IsEnableSound(context);
    _tapticWasEnabled = TarselGameSettings::IsEnableTaptic(context);
    _muted = true;
  }
  TarselGameSettings::SetEnableSound(context, false, false);
  TarselGameSettings::SetEnableTaptic(context, false, false);
}

void AdController::OnAdShown() {
  engine::Context& context = Ctx();
  // Clearing the flag makes the next started event take a fresh reading, so a setting changed
  // between two ads is the one restored after the second.
  _muted = false;
  TarselGameSettings::SetEnableSound(context, _soundWasEnabled, false);
  TarselGameSettings::SetEnableTaptic(context, _tapticWasEnabled, false);
}

}  // namespace towline
