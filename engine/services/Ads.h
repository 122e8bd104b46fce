// Rewarded videos and interstitials by placement, from a scripted back end.
//
// A request never calls back inside itself. For an ad that shows, the
// ad-started event comes at the end of the request's frame (the next frame's
// end when the request comes after that point), the ad-shown event on a later
// frame and the result on a later frame still, and not before
// `resultDelayFrames` (default 2) frames after the request: started on frame
// F, shown on F+1, result on F+2. An ad that does not show (failed, offline,
// a declined interstitial) raises neither event; its result comes on the same
// frame as it would have.
//
// Outcomes are scripted per placement or for all (default: finished). A
// rewarded video reports Finished, Skipped, Failed or FailedNoInternet; an
// interstitial shows for "finished" and "skipped" and is declined otherwise,
// and its completion runs in every case. While the run is offline every
// request ends as "offline". A held placement waits, before any event, until
// a test resolves it; from then on it runs as a fresh request would.
// A callback with an owner is dropped once the owner is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace engine {

enum class VideoResult { Failed = 0, FailedNoInternet = 1, Skipped = 2, Finished = 3 };
enum class AdOutcome { Finished, Skipped, Failed, Offline };
enum class AdKind { Rewarded, Interstitial };

std::string_view AdOutcomeName(AdOutcome outcome);
// "finished", "skipped", "failed" or "offline"; false for anything else.
bool ParseAdOutcome(std::string_view text, AdOutcome& outcome);

// One request as it went, for tests and traces (-1: did not happen).
struct AdRecord {
  AdKind kind = AdKind::Rewarded;
  std::string placement;
  AdOutcome outcome = AdOutcome::Finished;
  std::int64_t requestFrame = -1;
  std::int64_t startedFrame = -1;
  std::int64_t shownFrame = -1;
  std::int64_t resultFrame = -1;
};

class Ads : public Service {
 public:
  explicit Ads(Context& context);
  ~Ads() override;

  void ShowRewardedVideo(const std::string& placement, std::function<void(VideoResult)> onResult,
                         const Object* owner = nullptr);
  void ShowInterstitial(const std::string& placement, std::function<void()> onComplete,
                        const Object* owner = nullptr);

  // Raised when any ad starts showing, and when it has been shown (with the
  // placement).
  Event<> OnAdStarted;
  Event<std::string> OnAdShown;

  void SetBannerEnabled(bool enabled) { banner_ = enabled; }
  bool bannerEnabled() const { return banner_; }

  // The scripted back end.
  void ScriptAll(AdOutcome outcome) { defaultOutcome_ = outcome; }
  void Script(const std::string& placement, AdOutcome outcome) { scripts_[placement] = outcome; }
  void ClearScripts();
  void Hold(const std::string& placement) { held_.insert(placement); }
  // Every request of any placement waits as a held one until resolved (a
  // window's stand-in ad panel shows them one by one).
  void SetHoldAll(bool hold) { holdAll_ = hold; }
  bool holdAll() const { return holdAll_; }
  // The placements of the requests waiting held, in request order (a
  // placement once per waiting request).
  std::vector<std::string> HeldPlacements() const;
  // Releases the held requests of `placement` with `outcome`; false when
  // none waits.
  bool Resolve(const std::string& placement, AdOutcome outcome);
  void SetResultDelayFrames(int frames) { delay_ = frames < 2 ? 2 : frames; }
  int resultDelayFrames() const { return delay_; }

  bool IsPending(std::string_view placement) const;
  std::size_t PendingCount() const { return pending_.size(); }
  // Finished requests, in the order their results came.
  const std::vector<AdRecord>& History() const { return history_; }

 private:
  enum class Stage { Held, Requested, Started, Shown };
  struct Pending {
    AdRecord record;
    Stage stage = Stage::Requested;
    std::int64_t readyFrame = 0;  // the frame the (released) request counts from
    detail::OwnerToken owner;
    std::function<void(VideoResult)> onResult;
    std::function<void()> onComplete;
  };

  void Request(AdKind kind, const std::string& placement, Pending pending, const Object* owner);
  AdOutcome OutcomeFor(const std::string& placement) const;
  bool Shows(const Pending& p) const;
  void Step();
  bool Advance(Pending& p, std::int64_t now);
  void Deliver(Pending& p);

  Context& context_;
  int hook_ = 0;
  bool banner_ = false;
  bool holdAll_ = false;
  int delay_ = 2;
  AdOutcome defaultOutcome_ = AdOutcome::Finished;
  std::map<std::string, AdOutcome, std::less<>> scripts_;
  std::set<std::string, std::less<>> held_;
  std::vector<std::shared_ptr<Pending>> pending_;
  std::vector<AdRecord> history_;
};

}  // namespace engine
