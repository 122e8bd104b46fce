/*
 * Queues ad requests and moves them through their stages once per frame end. Request settles an
 * outcome and a stage and appends a shared entry to pending_; the Step hook then has Advance stamp
 * frames and raise events, and Deliver files the record in history_ and runs the callback. A held
 * entry stands still until Resolve gives it an outcome and a new starting frame. Scripts and holds
 * are read when a request is made, but delay_ on each step, so changing it also affects requests
 * under way.
 */
#include "engine/services/Ads.h"

#include <algorithm>

#include "engine/services/Platform.h"

namespace engine {

std::string_view AdOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Finished:
      return "finished";
    case AdOutcome::Skipped:
      return "skipped";
    case AdOutcome::Failed:
      return "failed";
    case AdOutcome::Offline:
      return "offline";
  }
  return "finished";
}

// Compares against AdOutcomeName so both directions share one spelling; a new outcome must also
// join this list. On failure `outcome` keeps its old value.
bool ParseAdOutcome(std::string_view text, AdOutcome& outcome) {
  for (AdOutcome o :
       {AdOutcome::Finished, AdOutcome::Skipped, AdOutcome::Failed, AdOutcome::Offline}) {
    if (text == AdOutcomeName(o)) {
      outcome = o;
      return true;
    }
  }
  return false;
}

Ads::Ads(Context& context) : context_(context) {
  // The hook captures this, so the destructor has to remove it.
  hook_ = context_.AddHook(Phase::FrameEnd, [this] { Step(); });
}

Ads::~Ads() { context_.RemoveHook(hook_); }

// Entries already in pending_ keep their outcome, and held ones still need Resolve; holdAll_ is
// left as it is.
void Ads::ClearScripts() {
  scripts_.clear();
  held_.clear();
  defaultOutcome_ = AdOutcome::Finished;
}

// Offline beats a script, and a script beats the default.
AdOutcome Ads::OutcomeFor(const std::string& placement) const {
  if (context_.Get<Platform>().offline()) {
    return AdOutcome::Offline;
  }
  const auto it = scripts_.find(placement);
  return it == scripts_.end() ? defaultOutcome_ : it->second;
}

bool Ads::Shows(const Pending& p) const {
  return p.record.outcome == AdOutcome::Finished || p.record.outcome == AdOutcome::Skipped;
}

void Ads::ShowRewardedVideo(const std::string& placement, std::function<void(VideoResult)> onResult,
                            const Object* owner) {
  Pending p;
  p.onResult = std::move(onResult);
  Request(AdKind::Rewarded, placement, std::move(p), owner);
}

void Ads::ShowInterstitial(const std::string& placement, std::function<void()> onComplete,
                           const Object* owner) {
  Pending p;
  p.onComplete = std::move(onComplete);
  Request(AdKind::Interstitial, placement, std::move(p), owner);
}

void Ads::Request(AdKind kind, const std::string& placement, Pending p, const Object* owner) {
  const std::int64_t now = context_.time().frameCount();
  p.record.kind = kind;
  p.record.placement = placement;
  p.record.outcome = OutcomeFor(placement);
  p.record.requestFrame = now;
  p.readyFrame = now;
  p.owner = detail::TokenOf(owner);
  p.stage = holdAll_ || held_.count(placement) != 0 ? Stage::Held : Stage::Requested;
  context_.log().Info(
      std::string("ads: ") + (kind == AdKind::Rewarded ? "rewarded video" : "interstitial") + " '" +
      placement + "' requested" +
      (p.stage == Stage::Held ? " (held)"
                              : " (" + std::string(AdOutcomeName(p.record.outcome)) + ")"));
  pending_.push_back(std::make_shared<Pending>(std::move(p)));
}

bool Ads::Resolve(const std::string& placement, AdOutcome outcome) {
  bool any = false;
  for (const auto& p : pending_) {
    if (p->stage == Stage::Held && p->record.placement == placement) {
      p->stage = Stage::Requested;
      p->record.outcome = outcome;
      p->readyFrame = context_.time().frameCount();
      any = true;
    }
  }
  // Later requests of this placement no longer wait, unless holdAll_ is set.
  held_.erase(placement);
  return any;
}

std::vector<std::string> Ads::HeldPlacements() const {
  std::vector<std::string> out;
  for (const auto& p : pending_) {
    if (p->stage == Stage::Held) {
      out.push_back(p->record.placement);
    }
  }
  return out;
}

bool Ads::IsPending(std::string_view placement) const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [placement](const auto& p) { return p->record.placement == placement; });
}

// Moves one request on by at most one stage; true once its result is out.
bool Ads::Advance(Pending& p, std::int64_t now) {
  switch (p.stage) {
    case Stage::Held:
      return false;
    case Stage::Requested:
      p.stage = Stage::Started;
      // Stamped even for an ad that does not show, since the next stage is timed by it.
      p.record.startedFrame = now;
      if (Shows(p)) {
        OnAdStarted.Invoke();
      }
      return false;
    case Stage::Started:
      // With a delay of 5 and a request on frame 10, this passes on frame 14 and the result comes
      // on 15. With a delay of 2 and a late start on 11, the ad is shown on 12 and ends on 13.
      if (now <= p.record.startedFrame || now < p.readyFrame + delay_ - 1) {
        return false;
      }
      p.stage = Stage::Shown;
      p.record.shownFrame = now;
      if (Shows(p)) {
        OnAdShown.Invoke(p.record.placement);
      }
      return false;
    case Stage::Shown:
      if (now <= p.record.shownFrame || now < p.readyFrame + delay_) {
        return false;
      }
      p.record.resultFrame = now;
      return true;
  }
  return false;
}

void Ads::Deliver(Pending& p) {
  // The two stamps drove the timing; now they must say that nothing was seen.
  if (!Shows(p)) {
    p.record.startedFrame = -1;
    p.record.shownFrame = -1;
  }
  // Filed before the callback, so a callback reading History finds its own request, and filed even
  // when the owner is dead.
  history_.push_back(p.record);
  if (p.owner.Dead()) {
    return;
  }
  if (p.record.kind == AdKind::Interstitial) {
    if (p.onComplete) p.onComplete();
    return;
  }
  if (!p.onResult) {
    return;
  }
  switch (p.record.outcome) {
    case AdOutcome::Finished:
      p.onResult(VideoResult::Finished);
      break;
    case AdOutcome::Skipped:
      p.onResult(VideoResult::Skipped);
      break;
    case AdOutcome::Failed:
      p.onResult(VideoResult::Failed);
      break;
    case AdOutcome::Offline:
      p.onResult(VideoResult::FailedNoInternet);
      break;
  }
}

void Ads::Step() {
  const std::int64_t now = context_.time().frameCount();
  // Callbacks may request more ads: walk a snapshot, drop finished ones by
  // identity.
  const auto snapshot = pending_;
  for (const auto& p : snapshot) {
    if (!Advance(*p, now)) {
      continue;
    }
    // Removed first, so IsPending no longer counts this request inside its callback; the
    // snapshot's shared pointer keeps the entry alive.
    std::erase(pending_, p);
    Deliver(*p);
  }
}

}  // namespace engine
