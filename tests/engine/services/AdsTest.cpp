/*
 * Checks when and how the ad service answers a request, with outcomes set by the tests. The
 * fixture notes the frame number at which an ad starts, is shown and gives its result. A request
 * does nothing at once: the following frames carry it through these steps, and an ad that cannot
 * be shown goes straight to its result. Holding a placement parks its requests until they are
 * resolved, after which they take the same steps.
 */
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Ads.h"
#include "engine/services/Platform.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// What a request saw, by frame.
struct Seen {
  // -1 stands for "has not happened", as frame numbers do not go below 0.
  std::int64_t started = -1;
  std::int64_t shown = -1;
  std::int64_t result = -1;
  // Stays empty until a rewarded result arrives; interstitial callbacks carry no value and leave
  // it alone.
  std::optional<VideoResult> video;
  // Counted, not just flagged, so that a callback made twice is noticed.
  int results = 0;
};

class AdsTest : public testing::EngineFixture {
 protected:
  AdsTest() : ads(ctx.Get<Ads>()) {
    ads.OnAdStarted.Add([this] { seen.started = Now(); });
    ads.OnAdShown.Add([this](const std::string& placement) {
      seen.shown = Now();
      shownPlacement = placement;
    });
  }
  std::int64_t Now() const { return ctx.time().frameCount(); }
  void RequestVideo(const std::string& placement) {
    ads.ShowRewardedVideo(placement, [this](VideoResult r) {
      seen.video = r;
      seen.result = Now();
      ++seen.results;
    });
  }
  void RequestInterstitial(const std::string& placement) {
    ads.ShowInterstitial(placement, [this] {
      seen.result = Now();
      ++seen.results;
    });
  }

  Ads& ads;
  Seen seen;
  std::string shownPlacement;
};

// Where shows is false, neither the started nor the shown event may fire, but the result still
// comes on the same frame as for an ad that was shown.
struct OutcomeCase {
  AdKind kind;
  AdOutcome outcome;
  bool shows;
  VideoResult video;  // rewarded only
};

class AdsOutcomeTest : public AdsTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Requested on frame 10 (inside Update-time code, before the ads' step).
TEST_P(AdsOutcomeTest, EventsAndResultComeOnLaterFramesInOrder) {
  const OutcomeCase& c = GetParam();
  Frames(10);
  // The outcome is tied to the placement's name, so it has to be set under the same name the
  // request uses.
  ads.Script("reward_x", c.outcome);
  if (c.kind == AdKind::Rewarded) {
    RequestVideo("reward_x");
  } else {
    RequestInterstitial("reward_x");
  }
  EXPECT_EQ(seen.started, -1) << "nothing runs inside the request";
  EXPECT_EQ(seen.results, 0);
  EXPECT_TRUE(ads.IsPending("reward_x"));
  Frames(1);  // frame 11
  Frames(1);  // frame 12
  EXPECT_EQ(seen.results, 0);
  Frames(1);  // frame 13
  EXPECT_EQ(seen.results, 1);
  // Asked for after frame 10, the ad starts on 11, is shown on 12 and gives its result on 13.
  EXPECT_EQ(seen.result, 13);
  if (c.shows) {
    EXPECT_EQ(seen.started, 11);
    EXPECT_EQ(seen.shown, 12);
    EXPECT_EQ(shownPlacement, "reward_x");
  } else {
    EXPECT_EQ(seen.started, -1);
    EXPECT_EQ(seen.shown, -1);
  }
  if (c.kind == AdKind::Rewarded) {
    // Comparing the optional with a plain value fails when it is empty, so this also proves that a
    // result was delivered.
    EXPECT_EQ(seen.video, c.video);
  }
  EXPECT_FALSE(ads.IsPending("reward_x"));
  ASSERT_EQ(ads.History().size(), 1u);
  EXPECT_EQ(ads.History()[0].resultFrame, 13);
  Frames(5);
  EXPECT_EQ(seen.results, 1) << "a result comes once";
}

// Interstitials report no outcome to their callback, so their last field is left at its default
// and not compared.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AdsOutcomeTest,
    ::testing::Values(
        OutcomeCase{AdKind::Rewarded, AdOutcome::Finished, true, VideoResult::Finished},
        OutcomeCase{AdKind::Rewarded, AdOutcome::Skipped, true, VideoResult::Skipped},
        OutcomeCase{AdKind::Rewarded, AdOutcome::Failed, false, VideoResult::Failed},
        OutcomeCase{AdKind::Rewarded, AdOutcome::Offline, false, VideoResult::FailedNoInternet},
        OutcomeCase{AdKind::Interstitial, AdOutcome::Finished, true, {}},
        OutcomeCase{AdKind::Interstitial, AdOutcome::Skipped, true, {}},
        OutcomeCase{AdKind::Interstitial, AdOutcome::Failed, false, {}},
        OutcomeCase{AdKind::Interstitial, AdOutcome::Offline, false, {}}));

// Frame numbers in the test above count the request's frame as 10 because the
// request happens between frames; a request during a frame starts at its end.
class RequestInFrame : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // Run once, at the next Update, and then cleared.
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) {
      // Taken out and cleared before the call, so the function may set a new one for a later
      // frame. The explicit nullptr is needed because a moved-from std::function has no specified
      // state.
      auto f = std::move(onUpdate);
      onUpdate = nullptr;
      f();
    }
  }
};

TEST_F(AdsTest, RequestDuringAFrameStartsAtItsEndAndEndsTwoFramesLater) {
  auto& driver = Make("driver").AddComponent<RequestInFrame>();
  Frames(2);
  std::int64_t requestFrame = -1;
  driver.onUpdate = [&] {
    requestFrame = Now();
    RequestVideo("reward_y");
  };
  Frames(3);
  // The request is made in Update, before the ads take their step of that frame. Made in frame 3,
  // it starts in 3, is shown in 4 and ends in 5.
  EXPECT_EQ(seen.started, requestFrame);
  EXPECT_EQ(seen.shown, requestFrame + 1);
  EXPECT_EQ(seen.result, requestFrame + 2);
}

TEST_F(AdsTest, ScriptForAllAndPerPlacement) {
  ads.ScriptAll(AdOutcome::Skipped);
  // The setting for one placement outranks the one for all, so reward_a finishes while reward_b
  // falls back to being skipped.
  ads.Script("reward_a", AdOutcome::Finished);
  std::vector<VideoResult> results;
  ads.ShowRewardedVideo("reward_a", [&](VideoResult r) { results.push_back(r); });
  ads.ShowRewardedVideo("reward_b", [&](VideoResult r) { results.push_back(r); });
  Frames(3);
  EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Finished, VideoResult::Skipped}));
}

TEST_F(AdsTest, OfflineRunTurnsEveryRequestOffline) {
  // No outcome is scripted here: being offline is enough to decide the result.
  ctx.Get<Platform>().SetOffline(true);
  RequestVideo("reward_a");
  Frames(3);
  EXPECT_EQ(seen.video, VideoResult::FailedNoInternet);
  EXPECT_EQ(seen.started, -1);
}

TEST_F(AdsTest, HeldAdWaitsUntilResolvedThenRunsLikeAFreshRequest) {
  ads.Hold("reward_h");
  RequestVideo("reward_h");
  Frames(20);
  EXPECT_EQ(seen.results, 0);
  EXPECT_EQ(seen.started, -1);
  EXPECT_TRUE(ads.IsPending("reward_h"));
  // Resolving a placement that holds nothing returns false and leaves the held request waiting.
  EXPECT_FALSE(ads.Resolve("reward_other", AdOutcome::Finished));
  ASSERT_TRUE(ads.Resolve("reward_h", AdOutcome::Skipped));
  Frames(3);
  // Counted from the release after frame 20, not from the request: 21, 22 and 23, the same steps a
  // new request would take.
  EXPECT_EQ(seen.started, 21);
  EXPECT_EQ(seen.shown, 22);
  EXPECT_EQ(seen.result, 23);
  EXPECT_EQ(seen.video, VideoResult::Skipped);
}

TEST_F(AdsTest, HoldAllHoldsEveryPlacementUntilEachIsResolved) {
  ads.SetHoldAll(true);
  std::vector<std::string> order;
  ads.ShowRewardedVideo("reward_x", [&](VideoResult) { order.push_back("x"); });
  ads.ShowInterstitial("interstitial_y", [&] { order.push_back("y"); });
  Frames(10);
  EXPECT_TRUE(order.empty());
  // Held placements are listed in the order requested, yet they can be resolved in any order: here
  // the second goes first.
  EXPECT_EQ(ads.HeldPlacements(), (std::vector<std::string>{"reward_x", "interstitial_y"}));
  ASSERT_TRUE(ads.Resolve("interstitial_y", AdOutcome::Finished));
  EXPECT_EQ(ads.HeldPlacements(), (std::vector<std::string>{"reward_x"}));
  Frames(3);
  EXPECT_EQ(order, (std::vector<std::string>{"y"}));
  // Ends holding for new requests but does not release reward_x, which is why "x" is still absent
  // at the end.
  ads.SetHoldAll(false);
  ads.ShowInterstitial("interstitial_z", [&] { order.push_back("z"); });
  Frames(3);
  EXPECT_EQ(order, (std::vector<std::string>{"y", "z"}));  // no longer held
}

TEST_F(AdsTest, CallbackOfADestroyedOwnerIsDropped) {
  GameObject& owner = Make("owner");
  int calls = 0;
  ads.ShowInterstitial(
      "interstitial_a", [&] { ++calls; }, &owner);
  // The owner goes before the result is due, so the callback is not run, and the request does not
  // stay behind as pending.
  ctx.Destroy(owner);
  Frames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ads.PendingCount(), 0u);
}

TEST_F(AdsTest, RequestFromAResultCallbackRunsOnLaterFrames) {
  // The first result arrives on frame 3 and asks for another ad, which takes three more frames and
  // ends on 6, like a request made between frames.
  ads.ShowRewardedVideo("reward_a", [&](VideoResult) { RequestVideo("reward_b"); });
  Frames(3);
  EXPECT_EQ(seen.results, 0);
  Frames(3);
  EXPECT_EQ(seen.results, 1);
  EXPECT_EQ(seen.result, 6);
}

TEST_F(AdsTest, LongerResultDelayKeepsTheOrder) {
  // The delay counts from the request: made at frame 0, it ends on 5 instead of 3, with start and
  // showing still before it and in order.
  ads.SetResultDelayFrames(5);
  RequestVideo("reward_a");
  Frames(4);
  EXPECT_EQ(seen.results, 0);
  Frames(1);
  EXPECT_EQ(seen.result, 5);
  EXPECT_LT(seen.started, seen.shown);
  EXPECT_LT(seen.shown, seen.result);
}

TEST_F(AdsTest, BannerFlag) {
  // The banner is off until a caller asks for it.
  EXPECT_FALSE(ads.bannerEnabled());
  ads.SetBannerEnabled(true);
  EXPECT_TRUE(ads.bannerEnabled());
}

}  // namespace
}  // namespace engine
