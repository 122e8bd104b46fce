// The win screens on the ads front's scripted back end: the wheel's sectors
// and the multiplied money, the claim by each video outcome, the two
// interstitials, a confirm's single effect and the tutorial screen's count.
#include <string>
#include <vector>

#include "engine/services/Ads.h"
#include "engine/services/Platform.h"
#include "game/foundation/AdController.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/WinScreen.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using Ints = std::vector<int>;
using Strings = std::vector<std::string>;

// Sectors over the needle's swing, with a gap from 60 to 300 degrees.
const std::vector<MultiplierSelectionRange> kSectors = {
    {0.0f, 20.0f, 3.0f},    {20.0f, 60.0f, 5.0f}, {300.0f, 340.0f, 2.0f},
    {340.0f, 360.0f, 3.0f}, {10.0f, 30.0f, 7.0f},  // overlaps: never first
};

class WinScreenTest : public engine::testing::EngineFixture {
 protected:
  WinScreenTest() { Make("ads").AddComponent<AdController>(); }

  // A win screen of type T (hidden) with its total text and, when asked, a
  // wheel over `kSectors` and a coin animator.
  template <class T = WinScreen>
  T& MakeScreen(bool withWheel = true, bool withCoins = true) {
    engine::GameObject& object = Make("win");
    T& screen = object.AddComponent<T>();
    total = &Make("total", &object.transform()).AddComponent<engine::Text>();
    screen._txtFinishMoneyCount = total;
    if (withWheel) {
      engine::GameObject& wheelObject = Make("wheel", &object.transform());
      wheel = &wheelObject.AddComponent<WheelMultiplierChose>();
      needle = &Make("needle", &wheelObject.transform()).transform();
      wheel->Selector = needle;
      wheel->Ranges = kSectors;
      multiplied = &Make("multiplied", &wheelObject.transform()).AddComponent<engine::Text>();
      wheel->MoneyCountWithMultiplierText = multiplied;
      gained = &Make("gained", &object.transform()).AddComponent<engine::Text>();
      screen._txtGainedMoneyCount = gained;
      screen.WheelMultiplier = wheel;
    }
    if (withCoins) {
      coins = &Make("coins").AddComponent<FlyMoneyAnimator>();
      coins->_animationDuration = 1.0f;
      coins->_flyDuration = 0.5f;
      coins->_maxCountAnimation = 1000;
      screen._flyMoneyAnimator = coins;
      screen._moneyFlyTarget = &Make("counter").transform();
    }
    screen.OnGainMoney.Set([this](int money) { handed.push_back(money); });
    screen.OnConfirm.Set([this] { ++confirms; });
    object.SetActive(false);
    return screen;
  }

  void Angle(float z) { needle->SetLocalEulerAngles({0.0f, 0.0f, z}); }
  // A shown screen for a wallet of 500 after a level of 100, its needle
  // followed for a frame at `z`.
  WinScreen& ShownWithNeedleAt(float z, bool withCoins = true) {
    WinScreen& screen = MakeScreen(true, withCoins);
    screen.SetActive(true);
    screen.SetMoneyCount(500, 100);
    Angle(z);
    Frames(1);
    return screen;
  }
  engine::Ads& backend() { return ctx.Get<engine::Ads>(); }
  // The placements whose results came since the mark, in order.
  Strings Placements() {
    Strings out;
    const auto& history = ctx.Get<engine::Ads>().History();
    for (std::size_t i = seen; i < history.size(); ++i) out.push_back(history[i].placement);
    return out;
  }
  // A fresh screen's case: the ads front again, nothing handed, no result seen.
  void NextCase() {
    ctx.Get<engine::Platform>().SetOffline(false);
    ctx.DestroyAllImmediate();
    Make("ads").AddComponent<AdController>();
    backend().ClearScripts();
    seen = backend().History().size();
    handed.clear();
    confirms = 0;
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  WheelMultiplierChose* wheel = nullptr;
  engine::Transform* needle = nullptr;
  engine::Text* total = nullptr;
  engine::Text* gained = nullptr;
  engine::Text* multiplied = nullptr;
  FlyMoneyAnimator* coins = nullptr;
  Ints handed;
  int confirms = 0;
  std::size_t seen = 0;
};

TEST_F(WinScreenTest, TheFirstSectorHoldingTheNeedleSetsTheMultiplier) {
  struct Case {
    float angle;  // set on the needle
    float multiplier;
    int money;
  };
  const std::vector<Case> cases = {
      {0.0f, 3.0f, 300},    // a lower edge belongs to its sector
      {15.0f, 3.0f, 300},   // inside an overlap: the earlier sector
      {25.0f, 5.0f, 500},   // the overlapping sector is never reached
      {60.0f, 5.0f, 500},   // an upper edge belongs to its sector
      {-10.0f, 3.0f, 300},  // reads 350
      {-60.0f, 2.0f, 200},  // reads 300
      {90.0f, 2.0f, 200},   // a gap keeps the last multiplier
  };
  RunEventLog events(ctx);
  WinScreen& screen = MakeScreen();
  screen.SetMoneyCount(1100, 100);
  EXPECT_EQ(gained->text, "100");
  std::vector<int> selected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    wheel->OnSelect.Set([&selected](int money) { selected.push_back(money); });
    wheel->ContinueAnimation();
    Angle(c.angle);
    Frames(1);
    EXPECT_EQ(multiplied->text, std::to_string(c.money));  // followed while swinging
    wheel->Select();
    EXPECT_FLOAT_EQ(wheel->CurrentMultiplier, c.multiplier);
    EXPECT_FALSE(wheel->IsSwinging());
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), c.money);
    Angle(40.0f);  // a stopped needle follows nothing
    Frames(1);
    EXPECT_FLOAT_EQ(wheel->CurrentMultiplier, c.multiplier);
  }
  const std::vector<RunEventLog::Entry> stops = events.Named("wheel");
  ASSERT_EQ(stops.size(), cases.size());
  EXPECT_EQ(stops.back().Int("money"), 200);
  EXPECT_DOUBLE_EQ(stops.back().Number("multiplier"), 2.0);
}

TEST(MultiplierSelectionRangeTest, BothEndsBelongToTheSector) {
  const MultiplierSelectionRange range{20.0f, 60.0f, 5.0f};
  EXPECT_TRUE(range.InRange(20.0f));
  EXPECT_TRUE(range.InRange(60.0f));
  EXPECT_FALSE(range.InRange(19.999f));
  EXPECT_FALSE(range.InRange(60.001f));
}

TEST_F(WinScreenTest, MultipliedMoneyIsASinglePrecisionProductTruncatedAndClamped) {
  struct Case {
    float multiplier;
    int money;
    int multiplied;
  };
  const std::vector<Case> cases = {
      {3.0f, 100, 300},
      {1.5f, 333, 499},
      {2.3f, 100, 230},
      {3.0f, 350, 1050},
      {0.0f, 500, 0},
      {-1.5f, 3, -4},
      {5.0f, 2000000000, 2147483647},
      {-5.0f, 2000000000, -2147483647 - 1},
  };
  engine::GameObject& object = Make("wheel");
  auto& chose = object.AddComponent<WheelMultiplierChose>();
  for (const Case& c : cases) {
    chose.CurrentMultiplier = c.multiplier;
    chose.CurrentMoneyCount = c.money;
    EXPECT_EQ(chose.MultipliedMoney(), c.multiplied) << c.multiplier << " x " << c.money;
  }
}

TEST_F(WinScreenTest, ANeedleInNoSectorBeforeAnyMatchOffersNothing) {
  ShownWithNeedleAt(90.0f);
  wheel->Select();
  Frames(6);
  EXPECT_EQ(handed, Ints{0});  // the video finished for an extra of 0
  EXPECT_EQ(total->text, "500");
}

TEST_F(WinScreenTest, TheClaimByVideoOutcome) {
  enum class Before { Nothing, Offline, Confirmed, Paid };
  struct Case {
    engine::AdOutcome outcome;
    Before before;
    Ints handed;
    int confirms;
    bool swingingAgain;
    bool requested;
  };
  const std::vector<Case> cases = {
      {engine::AdOutcome::Finished, Before::Nothing, {200}, 1, false, true},
      {engine::AdOutcome::Skipped, Before::Nothing, {}, 0, true, true},
      {engine::AdOutcome::Failed, Before::Nothing, {}, 0, true, true},
      {engine::AdOutcome::Finished, Before::Offline, {}, 0, false, false},
      {engine::AdOutcome::Finished, Before::Confirmed, {0}, 1, false, false},
      {engine::AdOutcome::Finished, Before::Paid, {200}, 1, false, true},  // stopped again
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    backend().Script(WinScreen::kMultiplierAd, c.outcome);
    WinScreen& screen = ShownWithNeedleAt(10.0f);  // x3: 300, an extra of 200
    if (c.before == Before::Offline) ctx.Get<engine::Platform>().SetOffline(true);
    if (c.before == Before::Confirmed) screen.Confirm();
    if (c.before == Before::Paid) {
      wheel->Select();
      Seconds(0.2);
    }
    wheel->Select();
    Seconds(0.2);
    EXPECT_EQ(handed, c.handed);
    EXPECT_EQ(confirms, c.confirms);
    EXPECT_EQ(wheel->IsSwinging(), c.swingingAgain);
    bool requested = false;
    for (const std::string& p : Placements()) requested |= p == WinScreen::kMultiplierAd;
    EXPECT_EQ(requested, c.requested);
    NextCase();
  }
}

TEST_F(WinScreenTest, AFinishedVideoFliesTheMultipliedMoneyAndCountsTheExtraFromTheLanding) {
  WinScreen& screen = ShownWithNeedleAt(10.0f);
  wheel->Select();
  Frames(4);  // the result comes two frames after the request
  ASSERT_EQ(handed, Ints{200});
  EXPECT_TRUE(screen.isConfirm);
  EXPECT_TRUE(ctx.log().Contains(" = 300 "));  // 300 coins asked of the animator
  EXPECT_EQ(total->text, "500");
  Seconds(0.4);
  EXPECT_EQ(total->text, "500");  // no coin has landed yet
  Seconds(0.6);
  EXPECT_GT(screen.StartCount(), 500);
  EXPECT_LT(screen.StartCount(), 700);  // counted over the animator's second
  Seconds(1.0);
  EXPECT_EQ(total->text, "700");
  EXPECT_EQ(screen.StartCount(), 700);
  screen.Confirm();  // already confirmed by the video
  EXPECT_EQ(handed, Ints{200});
  EXPECT_EQ(confirms, 1);
}

TEST_F(WinScreenTest, WithoutCoinsTheTotalShowsTheExtraAtOnce) {
  ShownWithNeedleAt(30.0f, false);  // x5: 500, an extra of 400
  wheel->Select();
  Frames(4);
  EXPECT_EQ(handed, Ints{400});
  EXPECT_EQ(total->text, "900");
}

TEST_F(WinScreenTest, AVideoThatFinishesAfterAConfirmPaysNothing) {
  backend().Hold(WinScreen::kMultiplierAd);
  WinScreen& screen = ShownWithNeedleAt(10.0f);
  wheel->Select();
  Frames(2);
  screen.Confirm();
  ASSERT_TRUE(backend().Resolve(WinScreen::kMultiplierAd, engine::AdOutcome::Finished));
  Seconds(3.0);
  EXPECT_EQ(handed, Ints{0});
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(total->text, "500");
}

TEST_F(WinScreenTest, ShowAndConfirmEachRequestTheirInterstitialAndConfirmActsOnce) {
  for (const bool withWheel : {false, true}) {
    SCOPED_TRACE(withWheel);
    WinScreen& screen = MakeScreen(withWheel);
    screen.SetMoneyCount(1500, 100);
    EXPECT_EQ(total->text, "1.5K");
    screen.SetActive(true);
    Frames(3);
    EXPECT_EQ(Placements(), Strings{WinScreen::kShowResultAd});
    screen.Confirm();
    screen.Confirm();
    Frames(3);
    EXPECT_EQ(handed, Ints{0});
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(Placements(), (Strings{WinScreen::kShowResultAd, WinScreen::kClaimEarningsAd}));
    NextCase();
  }
}

TEST_F(WinScreenTest, TheTutorialScreenCountsTheLevelMoneyInWithItsSound) {
  TutorialWinScreen& screen = MakeScreen<TutorialWinScreen>(false, false);
  screen.SetMoneyCount(500, 100);
  EXPECT_EQ(screen.StartCount(), 400);
  screen.SetActive(true);
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "PlayAnimation   400  ->  500"));
  EXPECT_EQ(screen._soundModule.PlayFrequentlySequences.size(), 1u);
  Seconds(1.0);
  EXPECT_GT(screen.StartCount(), 400);
  EXPECT_LT(screen.StartCount(), 500);
  Seconds(0.9);
  EXPECT_EQ(screen._soundModule.PlayFrequentlySequences.size(), 1u);
  Seconds(0.2);
  EXPECT_EQ(total->text, "500");
  EXPECT_TRUE(screen._soundModule.PlayFrequentlySequences.empty());  // stopped at the end
}

}  // namespace
}  // namespace towline
