// Offline income: the amount for the time away (caps, fractions, a clock set
// back, unreadable stored dates), the boost, the two claims with finished,
// skipped and failed videos, saving, and the start screen.
#include <climits>
#include <string>
#include <vector>

#include "engine/services/Localization.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "game/interface/OfflineProfit.h"
#include "game/interface/StartGameScreen.h"
#include "tests/game/interface/UpgradeFixture.h"

namespace towline {
namespace {

// Milliseconds, the unit in which the time away, the interval and the duration are given; 30 *
// kMinute is 1,800,000.
constexpr std::int64_t kMinute = 60 * 1000;
// The placement of the multiplying video. ScriptVideo has to use the same name as the claim, or
// the scripted outcome would not apply.
constexpr const char* kVideo = "reward_offline_multiplier";

class OfflineProfitTest : public testing::UpgradeFixture {
 protected:
  // With these values each level earns 10 per minute for at most 120 minutes. At level 3 that is
  // 30 a minute, so 30 minutes give 900 and the cap is 3600.
  OfflineProfitTest() {
    settings.gameplaySettings.offlineincome.generationinterval = 60000;
    settings.gameplaySettings.offlineincome.generationduration = 7200000;
    settings.gameplaySettings.offlineUpgradeStat.upgradOfflineProfitIncome.upgradeStatValueStep =
        10.0f;
    settings.gameplaySettings.offlineUpgradeStat.upgradeOfflineProfitPrice.startPrice = 150;
  }

  engine::TimePoint Now() { return ctx.Get<engine::Clock>().Now(); }

  // An offline upgrade at `level` that was last saved `awayMs` ago.
  OfflineProfit& LoadAway(std::int64_t awayMs, int level = 3) {
    // Settings, level and date are all in place before the upgrade is made, because it works out
    // the time away when it loads. A negative awayMs stores a date in the future, which stands for
    // a clock set back.
    UseSettings(settings);
    store().SetInt("offline", level);
    store().SetString(OfflineProfit::kLastGameDateKey, engine::FormatUtc(engine::AddMilliseconds(
                                                           Now(), -static_cast<double>(awayMs))));
    return LoadStored();
  }
  OfflineProfit& LoadStored() {
    OfflineProfit& u = MakeUpgrade<OfflineProfit>("offline");
    LoadWithWallet(u);
    return u;
  }
  // The game controller's wallet handler.
  void PayIntoWallet(OfflineProfit& u) {
    // Kept apart from loading, so that a test can try a claim while nobody listens.
    u.OnGetOfflineAward.Add([this](int award) { wallet += award; });
  }

  ProjectGameSettings settings;
};

// One row of settings with its expected amounts: earned is the income before the boost, shown is
// the boosted sum, and video is three times the boosted sum. Both are rounded only at the end.
struct AmountCase {
  const char* label;
  int interval;
  int duration;
  float step;
  int level;
  std::int64_t away;
  float boost;
  int earned;
  int shown;  // and paid by the plain claim
  int video;
};

// The income per interval is cut to a whole number first, then multiplied by the intervals, parts
// included. 90 seconds are 1.5 intervals: 1.5 * 30 = 45. A step of 2.5 at level 3 gives 7.5, cut
// to 7, so 10 minutes pay 70 and not 75.
TEST_F(OfflineProfitTest, TheAmountGrowsWithTheTimeAwayUpToTheDuration) {
  const std::vector<AmountCase> cases = {
      {"30 minutes", 60000, 7200000, 10.0f, 3, 30 * kMinute, 1.0f, 900, 900, 2700},
      {"a part interval counts", 60000, 7200000, 10.0f, 3, 90 * 1000, 1.0f, 45, 45, 135},
      {"capped at 2 hours", 60000, 7200000, 10.0f, 3, 300 * kMinute, 1.0f, 3600, 3600, 10800},
      {"boosted", 60000, 7200000, 10.0f, 3, 300 * kMinute, 1.5f, 3600, 5400, 16200},
      // 67.5 and 202.5 round to even.
      {"boost rounds half to even", 60000, 7200000, 10.0f, 3, 90 * 1000, 1.5f, 45, 68, 202},
      {"just back", 60000, 7200000, 10.0f, 3, 0, 1.0f, 0, 0, 0},
      {"clock set back", 60000, 7200000, 10.0f, 3, -30 * kMinute, 1.0f, 0, 0, 0},
      {"income truncates", 60000, 7200000, 2.5f, 3, 10 * kMinute, 1.0f, 70, 70, 210},
      {"interval 0", 0, 7200000, 10.0f, 3, 30 * kMinute, 1.0f, 0, 0, 0},
      {"negative interval", -60000, 7200000, 10.0f, 3, 30 * kMinute, 1.0f, 0, 0, 0},
      {"negative duration", 60000, -1, 10.0f, 3, 30 * kMinute, 1.0f, 0, 0, 0},
      {"sums saturate", 1, INT_MAX, 1e6f, 100000, 300 * kMinute, 3.0f, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const AmountCase& c : cases) {
    auto& g = settings.gameplaySettings;
    g.offlineincome.generationinterval = c.interval;
    g.offlineincome.generationduration = c.duration;
    g.offlineUpgradeStat.upgradOfflineProfitIncome.upgradeStatValueStep = c.step;
    // The boost lives in the store and would carry over from the row before, so each row sets its
    // own before loading.
    OfflineProfitSettings::SetOfflineBoost(ctx, c.boost);
    OfflineProfit& u = LoadAway(c.away, c.level);
    EXPECT_EQ(u.GetTotalMoneyCount(), c.earned) << c.label;
    EXPECT_EQ(u.PlainAward(), c.shown) << c.label;
    EXPECT_EQ(u.VideoAward(), c.video) << c.label;
    // Removes this row's upgrade before the next one loads from the same keys.
    ctx.DestroyImmediate(u.gameObject());
  }
  // The rows that earn nothing because of their settings must leave a warning in the log, not just
  // a silent 0.
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Warning, "nothing is earned"));
}

// A date that cannot be used must count as no time away. The year 1 is well formed, but taken at
// its word it would pay the full two hours.
TEST_F(OfflineProfitTest, StoredDatesThatCannotBeReadCountAsNow) {
  UseSettings(settings);
  store().SetInt("offline", 3);
  for (const char* stored :
       {"", "garbage", "12/26/2026 07:52:11", "2025-13-01T00:00:00Z", "0001-01-01T00:00:00Z"}) {
    store().SetString(OfflineProfit::kLastGameDateKey, stored);
    OfflineProfit& u = LoadStored();
    EXPECT_EQ(u.OfflineTimeSpan, 0) << stored;
    EXPECT_EQ(u.GetTotalMoneyCount(), 0) << stored;
    ctx.DestroyImmediate(u.gameObject());
  }
  // A missing key, as on a first start, has to give the same result as an unreadable one.
  store().DeleteKey(OfflineProfit::kLastGameDateKey);
  OfflineProfit& fresh = LoadStored();
  EXPECT_EQ(fresh.OfflineTimeSpan, 0);
}

TEST_F(OfflineProfitTest, LoadingReadsTheRemoteValuesAndTracesTheTimeAway) {
  // Listens before the load, since the event is sent while loading.
  RunEventLog trace(ctx);
  OfflineProfit& u = LoadAway(30 * kMinute, 1);
  EXPECT_FLOAT_EQ(u.GenerationInterval, 60000.0f);
  EXPECT_FLOAT_EQ(u.GenerationDuration, 7200000.0f);
  EXPECT_EQ(u.CurrentOfflineProfit(), 10);
  EXPECT_EQ(u.CurrentPrice(), 150);
  // The two loaded values are written to the log at Error level, and the check depends on that
  // level.
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "GenerationInterval: 60000"));
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "GenerationDuration: 7200000"));
  const auto offline = trace.Named("offline_income");
  ASSERT_EQ(offline.size(), 1u);
  // The event gives the time away in seconds: 30 minutes are 1800. At level 1 the amount is 30 *
  // 10 = 300.
  EXPECT_EQ(offline[0].Int("away"), 1800);
  EXPECT_EQ(offline[0].Int("amount"), 300);
}

TEST_F(OfflineProfitTest, SavingStoresNowAndTheLevelAndFlushes) {
  OfflineProfit& u = LoadAway(30 * kMinute);
  // Moves the clock after loading, so the stored date can only match if Save takes the present
  // time and not the one from the load.
  ctx.Get<engine::Clock>().SetFixed(*engine::ParseUtc("2026-01-01T05:00:00Z"));
  u.Save();
  EXPECT_EQ(store().GetString(OfflineProfit::kLastGameDateKey), "2026-01-01T05:00:00Z");
  EXPECT_EQ(store().GetInt("offline"), 3);
  EXPECT_EQ(store().PendingChanges(), 0u);
  // The time away stays what it was at the start.
  EXPECT_EQ(u.OfflineTimeSpan, 30 * kMinute);
}

// The award may be paid once per start, by either claim, and the payment itself moves the stored
// date forward.
TEST_F(OfflineProfitTest, OneClaimPaysPerStartAndMovesTheStoredDate) {
  OfflineProfit& u = LoadAway(30 * kMinute);
  u.GetOfflineAward();  // nobody listens yet: nothing paid
  // Without a listener the money would be lost, so the award stays open and the claim after the
  // wallet is connected can still pay it.
  EXPECT_FALSE(u.AwardPaid());
  PayIntoWallet(u);
  ctx.Get<engine::Clock>().SetFixed(*engine::ParseUtc("2026-01-01T00:00:07Z"));
  u.GetOfflineAward();
  EXPECT_EQ(wallet, 900);
  // A kill from here on, after any flush, cannot pay the stretch again.
  EXPECT_EQ(store().GetString(OfflineProfit::kLastGameDateKey), "2026-01-01T00:00:07Z");
  u.GetOfflineAward();
  // Once the award is paid, the video claim ends before it asks for an ad; the empty ad history
  // below shows this.
  u.GetRvOfflineAward();
  AnswerAds();
  EXPECT_EQ(wallet, 900);
  EXPECT_TRUE(ctx.Get<engine::Ads>().History().empty());  // no video asked
}

struct VideoCase {
  engine::AdOutcome outcome;
  int paid;
  int onPaidCalls;
};

TEST_F(OfflineProfitTest, TheVideoClaimPaysOnlyWhenTheVideoFinishes) {
  for (const VideoCase c :
       {VideoCase{engine::AdOutcome::Finished, 2700, 1},
        VideoCase{engine::AdOutcome::Skipped, 0, 0}, VideoCase{engine::AdOutcome::Failed, 0, 0}}) {
    ScriptVideo(kVideo, c.outcome);
    // The wallet is shared by the rounds and has to start each one at 0.
    wallet = 0;
    OfflineProfit& u = LoadAway(30 * kMinute);
    PayIntoWallet(u);
    int onPaid = 0;
    // The callback runs only after a payment, which is what lets a screen close itself on success
    // alone.
    u.GetRvOfflineAward([&onPaid] { ++onPaid; });
    AnswerAds();
    EXPECT_EQ(wallet, c.paid) << engine::AdOutcomeName(c.outcome);
    EXPECT_EQ(onPaid, c.onPaidCalls) << engine::AdOutcomeName(c.outcome);
    // A video that did not pay leaves the plain claim standing.
    u.GetOfflineAward();
    // After a finished video the plain claim adds nothing and the wallet stays at 900 * 3 = 2700.
    // After the other outcomes it pays its 900.
    EXPECT_EQ(wallet, c.paid > 0 ? c.paid : 900) << engine::AdOutcomeName(c.outcome);
    ctx.DestroyImmediate(u.gameObject());
  }
}

TEST_F(OfflineProfitTest, TheBoostIsStoredWithADefaultOfOne) {
  EXPECT_FLOAT_EQ(OfflineProfitSettings::GetOfflineBoost(ctx), 1.0f);
  // This form takes no context; the check on the store shows that it reaches the same stored value
  // as the forms that do.
  OfflineProfitSettings::SetOfflineBoost(2.5f);
  EXPECT_FLOAT_EQ(store().GetFloat("offline_boost"), 2.5f);
  EXPECT_FLOAT_EQ(OfflineProfitSettings::GetOfflineBoost(), 2.5f);
}

// ---- the start screen -----------------------------------------------------------

class StartGameScreenTest : public OfflineProfitTest {
 protected:
  StartGameScreenTest() {
    std::string error;
    // Supplies the pattern for the multiplier text, so the test can expect a fixed result: {0}
    // becomes 3 and gives GET X3.
    ctx.Get<engine::Localization>().LoadLanguage("en", R"({"HomeScreen": {"GetXN": "GET X{0}"}})",
                                                 error);
    engine::GameObject& holder = Make("screen");
    screen = &holder.AddComponent<StartGameScreen>();
    // Starts hidden, so a screen that is shown later was shown by Init.
    holder.SetActive(false);
    screen->_txtOfflineMoney = &Text("money");
    screen->_secondTxtOfflineMoney = &Text("claim");
    screen->_txtMultiplicator = &Text("multiplier");
    screen->_txtMultipliedOfflineMoney = &Text("multiplied");
    coins = &Make("animator").AddComponent<FlyMoneyAnimator>();
    coins->_moneyPrafab = &Make("coin");
    coins->_animationDuration = 0.5f;
    // Coins stay in the air for the whole test, so the children of the spawn parent can be counted
    // as the coins sent.
    coins->_flyDuration = 100.0f;  // nothing lands within a test
    spawned = &Make("coins").transform();
    coins->SetSpawnParent(spawned);
    screen->MoneyFlyAnim = coins;
    screen->MoneyFlyTarget = &Make("wallet").transform();
  }
  engine::Text& Text(const std::string& name) { return Make(name).AddComponent<engine::Text>(); }
  bool Shown() const { return screen->gameObject().activeSelf(); }

  StartGameScreen* screen = nullptr;
  FlyMoneyAnimator* coins = nullptr;
  engine::Transform* spawned = nullptr;
};

// 300 minutes are capped at 120: 120 * 30 = 3600, times 1.5 is 5400, and the video pays three
// times that, 16200. The texts show these sums in short form.
TEST_F(StartGameScreenTest, FillsItsTextsAndShowsWhatTheVideoPays) {
  OfflineProfitSettings::SetOfflineBoost(ctx, 1.5f);
  screen->_minMoneyForShow = 1;
  OfflineProfit& u = LoadAway(300 * kMinute);
  screen->Init(u);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(screen->_txtOfflineMoney->text, "5.4K");
  EXPECT_EQ(screen->_secondTxtOfflineMoney->text, "CLAIM 5.4K");
  EXPECT_EQ(screen->_txtMultiplicator->text, "GET X3");
  EXPECT_EQ(screen->_txtMultipliedOfflineMoney->text, "16.2K");

  // 45 earned with a boost of 1.5 shows 68; the video pays 202, not 3 x 68.
  ctx.DestroyImmediate(u.gameObject());
  OfflineProfit& part = LoadAway(90 * 1000);
  screen->Init(part);
  EXPECT_EQ(screen->_txtOfflineMoney->text, "68");
  EXPECT_EQ(screen->_txtMultipliedOfflineMoney->text, "202");
}

TEST_F(StartGameScreenTest, BelowTheMinimumItStaysHiddenButCoinsAreSubscribedOnce) {
  // The award is only 30 * 10 = 300, below this minimum, so Init must leave the screen hidden yet
  // still connect the coins.
  screen->_minMoneyForShow = 1000;
  OfflineProfit& u = LoadAway(30 * kMinute, 1);  // 300
  PayIntoWallet(u);
  screen->Init(u);
  // A second Init must not subscribe again, or one claim would send two flights of coins.
  screen->Init(u);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(u.OnGetOfflineAward.Count(), 2u);  // the wallet and one coin flight
  u.GetOfflineAward();
  // 40 frames go past the half second over which the coins are sent out, so the count below is
  // final: 300 was paid, but only 100 coins fly.
  Frames(40);
  EXPECT_EQ(wallet, 300);
  EXPECT_EQ(spawned->childCount(), 100);  // the animator's cap
}

TEST_F(StartGameScreenTest, AClaimHidesTheScreenAfterTheDelay) {
  screen->_minMoneyForShow = 1;
  OfflineProfit& u = LoadAway(30 * kMinute);
  PayIntoWallet(u);
  screen->Init(u);
  // The award is paid before the click handler runs. The total of 900 at the end shows that the
  // two together pay it once.
  u.GetOfflineAward();
  screen->Start_ClickHandler();
  // The delay is about a second: the screen must still be there at 0.9 and gone at 1.1.
  host.RunSeconds(0.9);
  EXPECT_TRUE(Shown());
  host.RunSeconds(0.2);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(wallet, 900);
}

TEST_F(StartGameScreenTest, TheVideoClaimHidesTheScreenOnlyWhenPaid) {
  screen->_minMoneyForShow = 1;
  OfflineProfit& u = LoadAway(30 * kMinute);
  PayIntoWallet(u);
  screen->Init(u);
  ScriptVideo(kVideo, engine::AdOutcome::Failed);
  screen->RvClaim_ClickHandler();
  // Well past the closing delay, so a screen that is still shown proves that the failed video
  // started no closing.
  host.RunSeconds(2.0);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(wallet, 0);
  ScriptVideo(kVideo, engine::AdOutcome::Finished);
  // The failed video left the award open, so the same button can be used again and now pays 2700.
  screen->RvClaim_ClickHandler();
  AnswerAds();
  EXPECT_EQ(wallet, 2700);
  host.RunSeconds(1.1);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace towline
