/*
 * The ad front is driven against a scriptable ad backend, and the tests check which callbacks run,
 * in what order and how often. A request names a placement and may bring its own callbacks, while
 * static start and complete events tell the rest of the game. Results arrive while frames are
 * stepped, so the tests make a request, check the state in between, run some frames and then
 * compare the shared log. Further tests cover the offline path, popups that hold a request open,
 * destroyed listeners, and the muting of sound and taptics during an ad.
 */
#include "game/foundation/AdController.h"

#include <string>
#include <vector>

#include "engine/services/Ads.h"
#include "engine/services/Localization.h"
#include "engine/services/Platform.h"
#include "engine/services/Sdk.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/TarselGameSettings.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

class AdControllerTest : public testing::FoundationFixture {
 protected:
  // The localized text is loaded so that the popup's wording can be compared later. The four
  // static events write to the same log as the caller's callbacks, which makes their relative
  // order visible.
  void SetUp() override {
    std::string error;
    ctx.Get<engine::Localization>().LoadLanguage(
        "en", R"({"PopupNoConnection": {"NoAdToShow": "No ad to show"}})", error);
    ads = &Make("ads").AddComponent<AdController>();
    AdController::s_OnStartReward().Add([this] { log.push_back("startReward"); });
    AdController::s_OnCompleteReward().Add([this] { log.push_back("completeReward"); });
    AdController::s_OnStartInterstitial().Add([this] { log.push_back("startInterstitial"); });
    AdController::s_OnCompleteInterstitial().Add([this] { log.push_back("completeInterstitial"); });
  }
  engine::Ads& backend() { return ctx.Get<engine::Ads>(); }
  // Captures the text by value, because the action runs frames after this call has returned.
  AdController::Action Note(std::string what) {
    return [this, what] { log.push_back(what); };
  }

  AdController* ads = nullptr;
  std::vector<std::string> log;
};

using Strings = std::vector<std::string>;

TEST_F(AdControllerTest, CreationBecomesInstanceAndSwitchesBannerOn) {
  EXPECT_EQ(AdController::Instance(), ads);
  EXPECT_TRUE(backend().bannerEnabled());
  auto& second = Make("second").AddComponent<AdController>();
  // The duplicate is destroyed while it is being added, with no frame in between, and the instance
  // stays with the first component.
  EXPECT_TRUE(second.IsDestroyed());
  EXPECT_FALSE(second.gameObject().IsDestroyed());  // the component only
  EXPECT_EQ(AdController::Instance(), ads);
  // After the object's destruction and one frame the instance must be null again, so that a later
  // controller can take its place.
  ctx.Destroy(ads->gameObject());
  Frames(1);
  EXPECT_EQ(AdController::Instance(), nullptr);
}

// When `withError` is false the request gets an empty action, which checks that a missing error
// callback is skipped and the static event still runs.
struct RewardCase {
  engine::AdOutcome outcome;
  bool withError;
  Strings expected;
};

class RewardOutcomeTest : public AdControllerTest,
                          public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardOutcomeTest, CallerFirstThenStaticSnapshot) {
  const RewardCase& c = GetParam();
  // Fixes the result the backend will give for this placement before the request is made.
  backend().Script("reward_cash_multiplier", c.outcome);
  ads->RewardAd("reward_cash_multiplier", Note("finish"),
                c.withError ? Note("error") : AdController::Action{});
  EXPECT_TRUE(ctx.log().Contains("<color=#00FFFF>AdController:: RewardAd reward_cash_multiplier"));
  // Joins no request made before it.
  AdController::s_OnCompleteReward().Add([this] { log.push_back("late"); });
  Frames(6);
  // The exact comparison proves two things: the caller's callback comes before completeReward, and
  // "late" is absent because the complete handlers were captured when the request was made.
  EXPECT_EQ(log, c.expected);
  EXPECT_FALSE(ads->RewardInProcess("reward_cash_multiplier"));
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardOutcomeTest,
    ::testing::Values(
        RewardCase{engine::AdOutcome::Finished, true, {"startReward", "finish", "completeReward"}},
        RewardCase{engine::AdOutcome::Skipped, true, {"startReward", "error", "completeReward"}},
        RewardCase{engine::AdOutcome::Skipped, false, {"startReward", "completeReward"}},
        RewardCase{engine::AdOutcome::Failed, true, {"startReward", "error", "completeReward"}}));

TEST_F(AdControllerTest, OnePlacementAtATime) {
  int finished = 0;
  ads->RewardAd("reward_vip_pickup", [&] { ++finished; });
  // Adding 100 makes an unwanted run stand out: the two accepted requests give 2, while a run of
  // this one would give at least 100.
  ads->RewardAd("reward_vip_pickup", [&] { finished += 100; });  // dropped
  ads->RewardAd("reward_free_upgrade", [&] { ++finished; });     // another placement
  EXPECT_TRUE(ads->RewardInProcess("reward_vip_pickup"));
  Frames(4);
  EXPECT_EQ(finished, 2);
  ads->RewardAd("reward_vip_pickup", [&] { ++finished; });  // free again
  Frames(4);
  EXPECT_EQ(finished, 3);
  // Two, not three: the first and the last request for this placement are logged, and the dropped
  // one leaves no line.
  EXPECT_EQ(ctx.log().Count("AdController:: RewardAd reward_vip_pickup"), 2);
}

TEST_F(AdControllerTest, FailedVideoWaitsForThePopup) {
  backend().Script("reward_paygate", engine::AdOutcome::Failed);
  // Keeps the popup open until the test closes it, so the state between the failed ad and the
  // error callback can be examined.
  ctx.Get<engine::Sdk>().SetPopupAutoClose(false);
  int errors = 0;
  ads->RewardAd("reward_paygate", Note("finish"), [&] { ++errors; });
  Frames(5);
  const auto& popups = ctx.Get<engine::Sdk>().Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].text, "No ad to show");
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(ads->RewardInProcess("reward_paygate"));
  ads->RewardAd("reward_paygate", Note("second"));  // still in progress: dropped
  ctx.Get<engine::Sdk>().CloseInfoPopup();
  // The error callback runs inside the close call, as no frame is stepped in between, and the
  // placement is free by the time that call returns.
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(ads->RewardInProcess("reward_paygate"));
  Frames(5);
  EXPECT_EQ(log, (Strings{"startReward", "completeReward"}));
}

TEST_F(AdControllerTest, OfflineRunsOnlyTheStaticCompleteOnClose) {
  ctx.Get<engine::Platform>().SetOffline(true);
  // While offline the request does not start: no startReward, nothing in process and no entry in
  // the backend's history. Neither "finish" nor "error" runs, so a caller can't count on its own
  // callbacks here.
  ads->RewardAd("reward_shop_menu", Note("finish"), Note("error"));
  EXPECT_FALSE(ads->RewardInProcess("reward_shop_menu"));
  EXPECT_TRUE(log.empty());
  Frames(3);
  EXPECT_EQ(log, (Strings{"completeReward"}));
  EXPECT_EQ(ctx.Get<engine::Sdk>().Popups().size(), 1u);
  EXPECT_TRUE(backend().History().empty());
}

TEST_F(AdControllerTest, InterstitialCompletesShownOrNot) {
  // An interstitial has one callback and it runs for a failed ad too, so game flow that waits on
  // it continues. The second pass reuses the placement, which also shows that the first pass
  // released it.
  for (const auto outcome : {engine::AdOutcome::Finished, engine::AdOutcome::Failed}) {
    log.clear();
    backend().Script("interstitial_after_gate", outcome);
    ads->InterstitialAd("interstitial_after_gate", Note("done"));
    // Dropped because the placement is still in process; "twice" must not show up in the log.
    ads->InterstitialAd("interstitial_after_gate", Note("twice"));
    EXPECT_TRUE(ads->InterstitialInProcess("interstitial_after_gate"));
    Frames(5);
    EXPECT_EQ(log, (Strings{"startInterstitial", "done", "completeInterstitial"}));
    EXPECT_FALSE(ads->InterstitialInProcess("interstitial_after_gate"));
  }
}

// The run's trace hears each request the front makes and how it ended.
TEST_F(AdControllerTest, RequestsAndResultsAreReported) {
  Strings events;
  // Requests carry a "kind" and results carry a "result", so the event's name decides which field
  // completes the line.
  ctx.Get<RunEvents>().Subscribe([&events](const RunEvent& e) {
    const std::string_view detail = e.name == "ad_request" ? e.Text("kind") : e.Text("result");
    events.push_back(std::string(e.name) + " " + std::string(e.Text("placement")) + " " +
                     std::string(detail));
  });
  backend().Script("reward_paygate", engine::AdOutcome::Skipped);
  backend().Script("reward_shop_menu", engine::AdOutcome::Failed);
  ads->RewardAd("reward_vip_pickup", {});
  ads->RewardAd("reward_vip_pickup", {});  // dropped: not asked again
  ads->RewardAd("reward_paygate", {});
  ads->RewardAd("reward_shop_menu", {});
  ads->InterstitialAd("interstitial_after_gate");
  Frames(5);
  ctx.Get<engine::Platform>().SetOffline(true);
  ads->RewardAd("reward_free_upgrade", {});
  // The four accepted requests come first, because their results need frames to arrive. The
  // offline request is different: its request and its "offline" result are both reported before
  // the call returns, since no frame runs after it.
  EXPECT_EQ(
      events,
      (Strings{
          "ad_request reward_vip_pickup rewarded", "ad_request reward_paygate rewarded",
          "ad_request reward_shop_menu rewarded", "ad_request interstitial_after_gate interstitial",
          "ad_result reward_vip_pickup finished", "ad_result reward_paygate skipped",
          "ad_result reward_shop_menu failed", "ad_result interstitial_after_gate closed",
          "ad_request reward_free_upgrade rewarded", "ad_result reward_free_upgrade offline"}));
}

TEST_F(AdControllerTest, DestroyedCallerIsSkipped) {
  auto& caller = Make("panel");
  // The last argument ties the callbacks to an object. Once that object is destroyed, neither
  // "finish" nor "error" may run, but the static completeReward still does.
  ads->RewardAd("reward_after_gate", Note("finish"), Note("error"), &caller);
  ctx.Destroy(caller);
  Frames(5);
  EXPECT_EQ(log, (Strings{"startReward", "completeReward"}));
}

// A listener that counts into an int owned by the test, so the count can still be read after the
// component is gone. `count` must be set before an event can reach Brake.
class Brakes : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Brake() { ++*count; }
  int* count = nullptr;
};

TEST_F(AdControllerTest, MemberSubscriptionsDieWithTheirOwner) {
  int brakes = 0;
  auto& truck = Make("truck").AddComponent<Brakes>();
  truck.count = &brakes;
  AdController::s_OnStartReward().Add(&truck, &Brakes::Brake);
  AdController::s_OnCompleteReward().Add(&truck, &Brakes::Brake);
  ads->RewardAd("reward_cash_multiplier", {});
  ctx.Destroy(truck.gameObject());  // before the result: its handler is skipped
  Frames(5);
  // The start event ran while the truck was alive and gave 1. The complete event found its owner
  // destroyed and added nothing; without that check the total would be 2.
  EXPECT_EQ(brakes, 1);
}

TEST_F(AdControllerTest, MutesDuringAnAdWithoutTouchingTheStore) {
  // The store is filled before Init so that the settings begin with sound on and taptics off. The
  // differing values show whether each one is restored to its own earlier state.
  store().SetInt("sound", 1);
  store().SetInt("taptic", 0);
  TarselGameSettings::Init();
  Strings sound;
  TarselGameSettings::OnEnableSound().Add([&] { sound.push_back("on"); });
  TarselGameSettings::OnDisableSound().Add([&] { sound.push_back("off"); });
  ads->RewardAd("reward_cash_multiplier", {});
  bool mutedSeen = false;
  // Steps until the mute is first seen, with a limit so that a missing mute ends in a failed check
  // and not an endless loop.
  host.RunUntil(
      [&] {
        mutedSeen = mutedSeen || !TarselGameSettings::IsEnableSound();
        return mutedSeen;
      },
      10);
  EXPECT_TRUE(mutedSeen);
  EXPECT_FALSE(TarselGameSettings::IsEnableTaptic());
  // The default of 7 differs from both stored values, so a missing key can't pass for a saved
  // choice.
  EXPECT_EQ(store().GetInt("sound", 7), 1);  // a kill now keeps the player's choice
  EXPECT_TRUE(ads->SoundWasEnabled());
  EXPECT_FALSE(ads->TapticWasEnabled());
  Frames(5);
  EXPECT_TRUE(TarselGameSettings::IsEnableSound());
  EXPECT_FALSE(TarselGameSettings::IsEnableTaptic());
  // One off and one on: the mute and the restore each raise their event once.
  EXPECT_EQ(sound, (Strings{"off", "on"}));
  EXPECT_EQ(store().GetInt("sound", 7), 1);
  EXPECT_EQ(store().GetInt("taptic", 7), 0);
}

TEST_F(AdControllerTest, TwoStartsInARowRestoreTheStateBeforeTheFirst) {
  TarselGameSettings::Init();  // both on
  ads->RewardAd("reward_cash_multiplier", {});
  // Starts right after the reward request, before any frame. If this second start took the already
  // muted state as the one to restore, sound and taptics would stay off at the end.
  ads->InterstitialAd("interstitial_show_result", {});
  Frames(6);
  EXPECT_EQ(backend().History().size(), 2u);
  EXPECT_TRUE(TarselGameSettings::IsEnableSound());
  EXPECT_TRUE(TarselGameSettings::IsEnableTaptic());
}

}  // namespace
}  // namespace towline
