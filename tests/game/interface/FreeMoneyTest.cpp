// Free money: the wait on a fresh install and after a restart, a claim after
// the wait, videos that do not finish, the claims per level and their reset
// at a level end, two buttons on one timer and claims that overlap.
#include <string>
#include <vector>

#include "engine/data/Clock.h"
#include "engine/services/Ads.h"
#include "engine/services/Platform.h"
#include "engine/services/Sdk.h"
#include "game/foundation/AdController.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/FreeMoney.h"
#include "game/interface/GameFlowLink.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

// Milliseconds, because the tests pass it to AddMilliseconds and compare multiples of it with
// GetTimeToDiamond, so 5 * kHour is 18,000,000.
constexpr double kHour = 3600.0 * 1000.0;

// The game flow's end-of-level callback, as the game controller offers it.
class FakeGameFlow : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  // Hands its event to GameFlowLink as soon as it is created. Tests that need the level end
  // therefore call MakeFlow before they make the timer and the button.
  void Awake() override { Ctx().Get<GameFlowLink>().SetOnEndLevel(*this, OnEndLevel); }
  engine::Event<> OnEndLevel;
};

// The tests share one fixed clock, one key-value store and one wallet. A test first writes the
// stored values it needs, then makes the flow, the timer and the buttons in that order, scripts a
// video answer, clicks and runs frames.
class FreeMoneyTest : public testing::FoundationFixture {
 protected:
  // The ad controller must exist before a click asks for a video. The clock stands still from
  // here, so frames alone use up none of the six-hour wait.
  FreeMoneyTest() {
    Make("ads").AddComponent<AdController>();
    clock().SetFixed(*engine::ParseUtc("2026-01-01T00:00:00Z"));
  }

  engine::Clock& clock() { return ctx.Get<engine::Clock>(); }
  // Moves the fixed clock without running a frame, so a text that is refreshed by frames still
  // shows the old time until Frames is called.
  void Advance(double ms) { clock().SetFixed(engine::AddMilliseconds(clock().Now(), ms)); }

  void MakeFlow() { flow = &Make("game controller").AddComponent<FakeGameFlow>(); }
  // The game flow and a timer whose last claim lies a year back.
  FreeMoneyTimerController& MakeReadyTimer() {
    MakeFlow();
    // Written before the timer is created, so that the timer finds a claim far more than six hours
    // old and lets the button be used at once.
    store().SetString(FreeMoneyTimerController::kLastTimeKey, "2025-01-01T00:00:00Z");
    return MakeTimer();
  }
  FreeMoneyTimerController& MakeTimer() {
    return Make("timer").AddComponent<FreeMoneyTimerController>();
  }
  // A button with its timer and button objects and time text, paid into
  // `wallet` by the first coin (no coin animator: at once).
  FreeMoneyButton& MakeButton(FreeMoneyTimerController& timer, const std::string& placement,
                              const std::string& name = "free money") {
    engine::GameObject& object = Make(name);
    // Kept inactive while the fields are filled in, so that the button's creation steps, which run
    // at SetActive(true), find the timer, the texts and the objects already set.
    object.SetActive(false);
    auto& button = object.AddComponent<FreeMoneyButton>();
    button.timerController = timer;
    button.award = 250;
    button.adLocationName = placement;
    button.txtTimer = &Make("time", &object.transform()).AddComponent<engine::Text>();
    button.timerObjects = {&Make("timer objects", &object.transform())};
    button.buttonObjects = {&Make("button objects", &object.transform())};
    // The button only announces the award; the money is counted here. Buttons made in the same
    // test add to the same wallet, so two payments of 250 read as 500.
    button.OnTakeMoney.Add([this](int award, float) { wallet += award; });
    object.SetActive(true);
    return button;
  }
  // Answers are scripted per placement, so buttons with different placements can be given their
  // own outcomes.
  void Answer(const std::string& placement, engine::AdOutcome outcome) {
    ctx.Get<engine::Ads>().Script(placement, outcome);
  }
  // The answer to a video comes some frames after the click, so a test checks the wallet and the
  // claims only after this call.
  void AnswerAds() { Frames(8); }
  // Looks at the first timer object alone, which is enough because MakeButton gives each button
  // exactly one.
  static bool TimerShown(const FreeMoneyButton& b) { return b.timerObjects[0]->activeSelf(); }

  FakeGameFlow* flow = nullptr;
  int wallet = 0;
};

// The first start itself begins the wait and is stored, so a restart goes on with the old wait.
// One hour later 6 - 1 = 5 hours must remain, not a new six.
TEST_F(FreeMoneyTest, AFreshInstallWaitsSixHoursFromItsFirstStartAcrossRestarts) {
  MakeFlow();
  auto& timer = MakeTimer();
  auto& button = MakeButton(timer, "reward_shop_menu");
  EXPECT_TRUE(TimerShown(button));
  EXPECT_EQ(button.txtTimer->text, "06:00:00");
  // No pending change means the date has been written out. The second context below reads its
  // values from the data directory and would miss a date held only in memory.
  EXPECT_EQ(store().PendingChanges(), 0u) << "the first start is kept";
  // A restart an hour later: a fresh context on the same store.
  ctx.DestroyAllImmediate();
  // The new context has its own clock and store. Both are set before the timer is added, since the
  // timer takes the stored date and the present time from them.
  engine::Context later;
  later.log().SetStderr(false);
  later.Get<engine::KeyValueStore>().SetDataDirectory(dataDir);
  later.Get<engine::Clock>().SetFixed(engine::AddMilliseconds(clock().Now(), kHour));
  engine::GameObject& object = later.CreateObject("timer");
  auto& again = object.AddComponent<FreeMoneyTimerController>();
  EXPECT_EQ(again.GetTimeToDiamond(), static_cast<std::int64_t>(5 * kHour));
  later.DestroyAllImmediate();
}

TEST_F(FreeMoneyTest, AClaimAfterTheWaitPaysAtTheFirstCoinAndStartsTheWaitAgain) {
  MakeFlow();
  // This lies 6 hours and 1 second before the fixed start of 2026-01-01T00:00:00Z, so the wait has
  // only just run out.
  store().SetString(FreeMoneyTimerController::kLastTimeKey, "2025-12-31T17:59:59Z");
  auto& timer = MakeTimer();
  auto& button = MakeButton(timer, "reward_shop_menu");
  EXPECT_FALSE(TimerShown(button));
  // Listens before the click, so that the event sent by the claim is caught.
  RunEventLog trace(ctx);
  Answer("reward_shop_menu", engine::AdOutcome::Finished);
  button.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 250);
  EXPECT_TRUE(TimerShown(button));
  EXPECT_EQ(button.txtTimer->text, "06:00:00");
  // Two claims are allowed per level, and this one leaves 2 - 1 = 1. The event below reports the
  // same number.
  EXPECT_EQ(button.ClaimsLeft(), 1);
  EXPECT_EQ(store().PendingChanges(), 0u);
  // The new wait counts from the clock's time at the claim, and it is already flushed, so a
  // restart cannot bring the old date back.
  EXPECT_EQ(store().GetString(FreeMoneyTimerController::kLastTimeKey), "2026-01-01T00:00:00Z");
  const auto claims = trace.Named("free_money");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].Int("award"), 250);
  EXPECT_EQ(claims[0].Int("left"), 1);
  // The timer's once-a-second refresh counts down.
  Advance(1000);
  // Just over a second of frames, so that the refresh has come round at least once after the clock
  // moved. The text follows the clock: 6 hours less 1 second.
  Frames(65);
  EXPECT_EQ(button.txtTimer->text, "05:59:59");
}

TEST_F(FreeMoneyTest, AVideoThatDoesNotFinishGivesNothingAndUsesNoClaim) {
  auto& timer = MakeReadyTimer();
  auto& button = MakeButton(timer, "reward_shop_menu");
  // Each failed attempt must leave the award, the claim count and the timer as they were, so the
  // rounds can follow each other on the same button.
  for (engine::AdOutcome outcome : {engine::AdOutcome::Skipped, engine::AdOutcome::Failed}) {
    Answer("reward_shop_menu", outcome);
    button.TakeMoney_ClickHandler();
    AnswerAds();
    // Closes the info popup of this round, so that the next click does not start with one still
    // open.
    ctx.Get<engine::Sdk>().CloseInfoPopup();
    Frames(3);
  }
  ctx.Get<engine::Platform>().SetOffline(true);
  button.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 0);
  // After three clicks without a finished video, both claims are still there: a claim is used up
  // by the payment, not by the click.
  EXPECT_EQ(button.ClaimsLeft(), 2);
  EXPECT_FALSE(TimerShown(button));
  // Back online, the next click claims.
  ctx.Get<engine::Platform>().SetOffline(false);
  Answer("reward_shop_menu", engine::AdOutcome::Finished);
  button.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 250);
}

TEST_F(FreeMoneyTest, WithNoClaimLeftAClickDoesNothingUntilTheLevelEnds) {
  MakeFlow();
  store().SetString(FreeMoneyTimerController::kLastTimeKey, "2025-01-01T00:00:00Z");
  // Stored before the button is made. The last claim lies a year back, so the timer is not what
  // stops the click; only the empty count is.
  store().SetInt(FreeMoneyButton::kClicksKey, 0);
  auto& timer = MakeTimer();
  auto& button = MakeButton(timer, "reward_shop_menu");
  Answer("reward_shop_menu", engine::AdOutcome::Finished);
  button.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 0);
  // The level end puts the count back to 2 and stores it at once, so the next click can pay.
  flow->OnEndLevel.Invoke();
  EXPECT_EQ(button.ClaimsLeft(), 2);
  EXPECT_EQ(store().PendingChanges(), 0u);
  button.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 250);
}

// The opposite case: two claims are left and the video would finish, but on a fresh install the
// wait has just begun, and that alone stops the click.
TEST_F(FreeMoneyTest, AClickWhileTheTimerRunsDoesNothing) {
  MakeFlow();
  auto& timer = MakeTimer();
  auto& button = MakeButton(timer, "reward_shop_menu");
  Answer("reward_shop_menu", engine::AdOutcome::Finished);
  button.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 0);
  EXPECT_EQ(button.ClaimsLeft(), 2);
}

// MakeFlow is left out, so nothing has handed an end-level event to GameFlowLink. The timer and
// the button must still be created, with an error in the log.
TEST_F(FreeMoneyTest, WithoutAGameControllerOneErrorAndNoReset) {
  auto& timer = MakeTimer();
  MakeButton(timer, "reward_shop_menu");
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "no game controller"));
}

// Only the first button is clicked. The wait belongs to the timer they share, so the second must
// change to its timer view without a click of its own.
TEST_F(FreeMoneyTest, TwoButtonsOnOneTimerSwitchTogether) {
  auto& timer = MakeReadyTimer();
  auto& first = MakeButton(timer, "reward_shop_menu", "first");
  auto& second = MakeButton(timer, "reward_shop_menu", "second");
  Answer("reward_shop_menu", engine::AdOutcome::Finished);
  first.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_TRUE(TimerShown(first));
  EXPECT_TRUE(TimerShown(second));
}

// Three clicks come before a frame runs, so the requests overlap. The wallet gets two payments, 2
// * 250 = 500, and the count goes from 2 to 0. A count that recorded only one of the two would
// still show 1.
TEST_F(FreeMoneyTest, OverlappingClaimsAreEachCounted) {
  auto& timer = MakeReadyTimer();
  auto& first = MakeButton(timer, "reward_a", "first");
  auto& second = MakeButton(timer, "reward_b", "second");
  Answer("reward_a", engine::AdOutcome::Finished);
  Answer("reward_b", engine::AdOutcome::Finished);
  first.TakeMoney_ClickHandler();
  first.TakeMoney_ClickHandler();
  second.TakeMoney_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 500);
  EXPECT_EQ(first.ClaimsLeft(), 0);
}

}  // namespace
}  // namespace towline
