// Upgrades: the price curve (stepwise in single precision, capped), prices
// at load against prices reached by upgrading, the buy decision with money
// or a video, stored levels, stats, remote values, looks and the button.
#include <climits>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/UpgradeButton.h"
#include "tests/game/interface/UpgradeFixture.h"

namespace towline {
namespace {

using Prices = std::vector<int>;

class UpgradableTest : public testing::UpgradeFixture {
 protected:
  // The prices of levels 1..n reached by upgrading from level 1 with money
  // to spare.
  Prices PricesByUpgrading(Speed& u, int n) {
    // INT_MAX covers each price up to the cap, so no step turns to a video. Nothing is subtracted
    // from it here, since charging is left to OnUpgrade handlers.
    wallet = INT_MAX;
    LoadWithWallet(u);
    Prices prices{u.CurrentPrice()};
    while (static_cast<int>(prices.size()) < n) {
      u.Upgrade();
      prices.push_back(u.CurrentPrice());
    }
    return prices;
  }
};

// One curve and the prices it should give. The price of level L is the previous one times 1 +
// priceX + rise * (L / period), with a whole-number division, then rounded. With 0.2, 5 and 0.1,
// level 5 gives 173 * 1.3 = 224.9, so 225, while level 4 still uses 1.2.
struct CurveCase {
  const char* label;
  int startPrice;
  float priceX;
  int period;
  float rise;
  Prices prices;  // levels 1, 2, ...
};

TEST_F(UpgradableTest, PricesFollowTheCurveInSinglePrecisionUpToTheCap) {
  const std::vector<CurveCase> cases = {
      // 292.5 rounds to the even 292; double arithmetic would give 293,
      // 381, 495 from level 6 on.
      {"remote curve",
       100,
       0.2f,
       5,
       0.1f,
       {100, 120, 144, 173, 225, 292, 380, 494, 642, 899, 1259, 1763}},
      {"record defaults", 100, 1.0f, 1, 1.0f, {100, 400, 2000, 12000, 84000, 500000, 500000}},
      {"period 0 counts as 1", 100, 1.0f, 0, 1.0f, {100, 400, 2000, 12000, 84000, 500000}},
      {"negative period counts as 1", 100, 1.0f, -4, 1.0f, {100, 400, 2000, 12000}},
      {"shrinking stops at 0", 100, -0.6f, 1, 0.0f, {100, 40, 16, 6, 2, 1, 0, 0}},
      {"start price 0 stays 0", 0, 1.0f, 1, 1.0f, {0, 0, 0}},
  };
  for (const CurveCase& c : cases) {
    // The label is also the upgrade's name, the key its level is stored under, so each curve
    // starts at level 1 with no level left by another.
    Speed& u = MakeUpgrade<Speed>(c.label, c.startPrice, c.priceX, c.period, c.rise);
    EXPECT_EQ(PricesByUpgrading(u, static_cast<int>(c.prices.size())), c.prices) << c.label;
  }
}

// Loading has to rebuild the price from the stored level alone and reproduce each rounding step
// made while upgrading, or the price would change when the game restarts.
TEST_F(UpgradableTest, ThePriceAtLoadIsThePriceReachedByUpgrading) {
  const std::vector<CurveCase> curves = {
      {"remote curve", 100, 0.2f, 5, 0.1f, {}},
      {"default speed curve", 100, 0.25f, 5, 0.05f, {}},
      {"record defaults", 100, 1.0f, 1, 1.0f, {}},
  };
  for (const CurveCase& c : curves) {
    Speed& upgraded =
        MakeUpgrade<Speed>(std::string(c.label) + " up", c.startPrice, c.priceX, c.period, c.rise);
    // Thirty levels run well past the cap for the record defaults, which reach it at level 6, so
    // the flat part is compared too.
    const Prices reached = PricesByUpgrading(upgraded, 30);
    for (int level = 1; level <= 30; ++level) {
      store().SetInt("loaded", level);
      Speed& loaded = MakeUpgrade<Speed>("loaded", c.startPrice, c.priceX, c.period, c.rise);
      LoadWithWallet(loaded);
      EXPECT_EQ(loaded.CurrentLevel(), level);
      EXPECT_EQ(loaded.CurrentPrice(), reached[static_cast<std::size_t>(level - 1)])
          << c.label << " level " << level;
      ctx.DestroyImmediate(loaded.gameObject());
    }
  }
}

TEST_F(UpgradableTest, AnUpgradeAtTheCapCostsTheCapAndTheNextPriceStays) {
  Speed& u = MakeUpgrade<Speed>("speed", 100, 1.0f, 1, 1.0f);
  store().SetInt("speed", 6);
  wallet = 600000;
  LoadWithWallet(u);
  ASSERT_EQ(u.CurrentPrice(), 500000);
  std::vector<int> paid;
  u.OnUpgrade.Add([&paid](int price) { paid.push_back(price); });
  u.Upgrade();
  EXPECT_EQ(paid, std::vector<int>{500000});
  EXPECT_EQ(u.CurrentLevel(), 7);
  EXPECT_EQ(u.CurrentPrice(), 500000);
}

TEST_F(UpgradableTest, RemotePeriodsAreTruncatedAndBelowTwoCountAsOne) {
  struct Case {
    float remote;
    int period;
  };
  // 1.9 becomes 1 and 5.7 becomes 5, so the fraction is cut, not rounded; 0 and -3 are raised to
  // 1.
  for (const Case c :
       {Case{0.0f, 1}, Case{1.9f, 1}, Case{2.0f, 2}, Case{5.7f, 5}, Case{-3.0f, 1}}) {
    ProjectGameSettings doc;
    doc.gameplaySettings.speed.upgradeSpeedPrice.increaseAdditionPeriod = c.remote;
    UseSettings(doc);
    Speed& u = MakeUpgrade<Speed>("speed");
    LoadWithWallet(u);
    EXPECT_EQ(u.Settings().IncreaseXAdditionPeriod(), c.period) << c.remote;
    ctx.DestroyImmediate(u.gameObject());
  }
}

TEST_F(UpgradableTest, StoredLevelsBelowOneReadOne) {
  struct Case {
    bool stored;
    int value;
    int level;
  };
  for (const Case c : {Case{false, 0, 1}, Case{true, 0, 1}, Case{true, -5, 1}, Case{true, 7, 7}}) {
    // Clearing the key makes the unstored row really unstored and keeps a row from reading the
    // level of the one before it.
    store().DeleteKey("speed");
    if (c.stored) store().SetInt("speed", c.value);
    Speed& u = MakeUpgrade<Speed>("speed");
    LoadWithWallet(u);
    EXPECT_EQ(u.CurrentLevel(), c.level) << c.value;
    ctx.DestroyImmediate(u.gameObject());
  }
}

TEST_F(UpgradableTest, AHugeStoredLevelLoadsWithoutWalkingEveryLevel) {
  // With a start price of 0 each later price is 0 too, which lets the load stop long before two
  // billion steps.
  store().SetInt("speed", INT_MAX);
  Speed& u = MakeUpgrade<Speed>("speed", 0, 1.0f, 1, 1.0f);
  LoadWithWallet(u);
  EXPECT_EQ(u.CurrentPrice(), 0);
  // Counting log lines stands in for counting price steps: a load that took each level in turn
  // would repeat this line far more than twice.
  EXPECT_LT(ctx.log().Count("Upgradable:: 0   "), 3);
  u.Upgrade();  // the level cannot go further
  EXPECT_EQ(u.CurrentLevel(), INT_MAX);
}

// One purchase attempt: the state before it, the video's scripted answer, then the results. paid
// lists the prices sent to OnUpgrade, so an empty list means no upgrade and {0} one paid by video.
struct BuyCase {
  const char* label;
  bool walletKnown;
  int wallet;
  int level;
  int videosLeft;
  engine::AdOutcome video;
  // What follows.
  int videosAsked;
  std::vector<int> paid;
  int levelAfter;
  int videosLeftAfter;
};

// Money is tried first, so at level 2 a wallet of 120 pays and no video is asked for. A wallet of
// 119 falls back to a video, but only when online and with videos left, and only a finished one
// raises the level and uses one up. At level 1 a short wallet gets no video at all. Without a
// known wallet the upgrade goes through and reports its price.
TEST_F(UpgradableTest, BuysWithMoneyOrAVideoAndNeverFromAShortWallet) {
  using engine::AdOutcome;
  // The price at level 1 is 100 and at level 2 is 120.
  const std::vector<BuyCase> cases = {
      {"no wallet", false, 0, 1, 5, AdOutcome::Finished, 0, {100}, 2, 5},
      {"enough money", true, 100, 1, 5, AdOutcome::Finished, 0, {100}, 2, 5},
      {"short at level 1", true, 99, 1, 5, AdOutcome::Finished, 0, {}, 1, 5},
      {"video finished", true, 119, 2, 5, AdOutcome::Finished, 1, {0}, 3, 4},
      {"video skipped", true, 119, 2, 5, AdOutcome::Skipped, 1, {}, 2, 5},
      {"video failed", true, 119, 2, 5, AdOutcome::Failed, 1, {}, 2, 5},
      {"offline", true, 119, 2, 5, AdOutcome::Offline, 0, {}, 2, 5},
      {"no videos left", true, 119, 2, 0, AdOutcome::Finished, 0, {}, 2, 0},
      {"money first", true, 120, 2, 5, AdOutcome::Finished, 0, {120}, 3, 5},
  };
  for (const BuyCase& c : cases) {
    ScriptVideo("reward_free_upgrade", c.video);
    // Set on each row, so the offline row does not leave the following ones offline.
    ctx.Get<engine::Platform>().SetOffline(c.video == engine::AdOutcome::Offline);
    store().SetInt("speed", c.level);
    Speed& u = MakeUpgrade<Speed>("speed");
    wallet = c.wallet;
    if (c.walletKnown) {
      LoadWithWallet(u);
    } else {
      u.Load({}, {});
    }
    u.RVUpgradesLeft = c.videosLeft;
    std::vector<int> paid;
    u.OnUpgrade.Add([&paid](int price) { paid.push_back(price); });
    // The history runs on across rows, so the row's own requests are the difference.
    const std::size_t before = ctx.Get<engine::Ads>().History().size();
    u.Upgrade();
    // The video's outcome arrives with this call; checks made before it would see the purchase
    // still open.
    AnswerAds();
    EXPECT_EQ(ctx.Get<engine::Ads>().History().size() - before,
              static_cast<std::size_t>(c.videosAsked))
        << c.label;
    EXPECT_EQ(paid, c.paid) << c.label;
    EXPECT_EQ(u.CurrentLevel(), c.levelAfter) << c.label;
    EXPECT_EQ(u.RVUpgradesLeft, c.videosLeftAfter) << c.label;
    ctx.DestroyImmediate(u.gameObject());
  }
}

// Each stat is its start plus level times step. For capacity 3 * 1.5 = 4.5 counts as 4, giving 6;
// for speed 12 + 4 * 0.5 = 14.
TEST_F(UpgradableTest, StatsFollowTheLevel) {
  store().SetInt("capacity", 3);
  Capacity& capacity = MakeUpgrade<Capacity>("capacity");
  capacity.StartCapacity = 2;
  capacity._settings.UpgradeStatValueStep = 1.5f;
  LoadWithWallet(capacity);
  EXPECT_EQ(capacity.CurrentCapacity(), 2 + 4);

  store().SetInt("speed", 4);
  Speed& speed = MakeUpgrade<Speed>("speed");
  speed.StartSpeed = 12.0f;
  speed._settings.UpgradeStatValueStep = 0.5f;
  LoadWithWallet(speed);
  EXPECT_FLOAT_EQ(speed.CurrentSpeed(), 14.0f);

  struct TowCase {
    int level;
    float step;
    float speed;
  };
  // Tow speed is held between 0 and its limit, here 2: 0.8 + 2 * 0.1 = 1 fits, 0.8 + 1000 * 0.1 is
  // cut to 2, and 0.8 - 5 is raised to 0.
  for (const TowCase c : {TowCase{2, 0.1f, 1.0f}, TowCase{1000, 0.1f, 2.0f},
                          TowCase{INT_MAX, 0.1f, 2.0f}, TowCase{5, -1.0f, 0.0f}}) {
    store().SetInt("tow", c.level);
    TowSpeed& tow = MakeUpgrade<TowSpeed>("tow");
    tow.StartSpeed = 0.8f;
    tow._settings.UpgradeStatValueStep = c.step;
    LoadWithWallet(tow);
    EXPECT_FLOAT_EQ(tow.CurrentSpeed(), c.speed) << c.level;
    ctx.DestroyImmediate(tow.gameObject());
  }

  // Far levels saturate instead of overflowing.
  store().SetInt("big", 2000000000);
  // 2000000000 * 1.5 is 3000000000, above INT_MAX at 2147483647, so a plain conversion to int
  // would be undefined. The start price of 0 keeps the price out of the test.
  Capacity& big = MakeUpgrade<Capacity>("big", 0);
  big.StartCapacity = 1000;
  big._settings.UpgradeStatValueStep = 1.5f;
  LoadWithWallet(big);
  EXPECT_EQ(big.CurrentCapacity(), INT_MAX);
}

TEST_F(UpgradableTest, RemoteValuesReplaceTheSceneOnes) {
  ProjectGameSettings doc;
  auto& g = doc.gameplaySettings;
  g.speed.upgradeSpeed = {};
  g.speed.upgradeSpeed.startSpeed = 10.0f;
  g.speed.upgradeSpeed.upgradeStatValueStep = 0.5f;
  g.speed.upgradeSpeedPrice.startPrice = 50;
  g.speed.upgradeSpeedPrice.price = 1.0f;
  g.speed.upgradeSpeedPrice.increaseAdditionPeriod = 1.0f;
  g.strenght.startStrenght = 3;
  g.strenght.upgradeStatValueStep = 2;
  g.strenght.upgradeStrenghtPrice.startPrice = 70;
  g.towSpeed.upgradeTowSpeed.startTowSpeed = 0.5f;
  g.towSpeed.upgradeTowSpeed.limitTowSpeed = 0.9f;
  g.towSpeed.upgradeTowSpeed.upgradeStatValueTowSpeedStep = 0.25f;
  g.towSpeed.upgradeTowSpeedPrice.startPrice = 80;
  UseSettings(doc);
  Speed& speed = MakeUpgrade<Speed>("speed");
  Capacity& capacity = MakeUpgrade<Capacity>("capacity");
  TowSpeed& tow = MakeUpgrade<TowSpeed>("tow");
  for (Upgradable* u : {static_cast<Upgradable*>(&speed), static_cast<Upgradable*>(&capacity),
                        static_cast<Upgradable*>(&tow)}) {
    LoadWithWallet(*u);
  }
  // All three are at level 1, so each stat already holds one step: 10 + 0.5, 3 + 2 and 0.5 + 0.25,
  // the last below its limit of 0.9.
  EXPECT_FLOAT_EQ(speed.CurrentSpeed(), 10.5f);
  EXPECT_EQ(speed.CurrentPrice(), 50);
  EXPECT_FLOAT_EQ(speed.Settings().PriceX, 1.0f);
  EXPECT_EQ(capacity.CurrentCapacity(), 5);
  EXPECT_EQ(capacity.CurrentPrice(), 70);
  EXPECT_FLOAT_EQ(tow.CurrentSpeed(), 0.75f);
  EXPECT_FLOAT_EQ(tow.limitDefaultSpeed, 0.9f);
  EXPECT_EQ(tow.CurrentPrice(), 80);
  EXPECT_EQ(speed.UpgradeName(), "speed");  // scene data stays
}

// The level is the index into both lists: level 2 hides objects 0 and 1, shows object 2 and picks
// colour 2, blue.
TEST_F(UpgradableTest, LooksFollowTheLevel) {
  store().SetInt("speed", 2);
  Speed& u = MakeUpgrade<Speed>("speed");
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 4; ++i) {
    objects.push_back(&Make("look" + std::to_string(i)));
    u._activateObjects.push_back(objects.back());
  }
  auto& mesh = Make("mesh").AddComponent<engine::MeshRenderer>();
  u.ColorableMeshes = {&mesh, nullptr};
  u._levelColors = {engine::Color::Red(), engine::Color::Green(), engine::Color::Blue(),
                    engine::Color::Cyan()};
  wallet = 1000;
  LoadWithWallet(u);
  auto shown = [&objects] {
    std::vector<bool> s;
    for (auto* o : objects) s.push_back(o->activeSelf());
    return s;
  };
  // Objects above the level are left as they are.
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(mesh.material().color, engine::Color::Blue());
  // Hidden by hand, so that its return below can only come from the upgrade to level 3.
  objects[3]->SetActive(false);
  u.Upgrade();
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(mesh.material().color, engine::Color::Cyan());
  u.Upgrade();  // beyond the lists: nothing changes
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(mesh.material().color, engine::Color::Cyan());
}

TEST_F(UpgradableTest, AnUpgradeIsSavedReportedAndTraced) {
  RunEventLog trace(ctx);
  Speed& u = MakeUpgrade<Speed>("speed");
  u.AnalyticsId = "speed_id";
  Make("analytics").AddComponent<AnalyticsEvents>();
  wallet = 500;
  gameLevel = 3;
  LoadWithWallet(u);
  // The balance in the log line is 400, not 500, so handlers on OnUpgrade have to run before the
  // report is made.
  u.OnUpgrade.Add([this](int price) { wallet -= price; });  // the charge comes first
  u.Upgrade();
  EXPECT_EQ(store().GetInt("speed"), 2);
  // No pending changes means the new level was saved and not just set.
  EXPECT_EQ(store().PendingChanges(), 0u);
  EXPECT_TRUE(
      ctx.log().Contains("UpgradeEvent - level 3     upgradeId speed_id     upgradeLevel 2"
                         "     cost 100     balance 400"));
  const auto upgrades = trace.Named("upgrade");
  ASSERT_EQ(upgrades.size(), 1u);
  EXPECT_EQ(upgrades[0].Text("name"), "speed");
  // The trace gives the level reached together with the price just paid, 100, not the next one,
  // 120.
  EXPECT_EQ(upgrades[0].Int("level"), 2);
  EXPECT_EQ(upgrades[0].Int("price"), 100);
}

// ---- the button and the screen ------------------------------------------------

class UpgradeButtonTest : public UpgradableTest {
 protected:
  // The button is wired before the upgrade loads, so each test can choose its own wallet and
  // stored level, load, and then run a frame before reading the button.
  UpgradeButtonTest() {
    upgrade = &MakeUpgrade<Speed>("speed");
    button = &Make("button").AddComponent<UpgradeButton>();
    button->SelfButton = &button->gameObject().AddComponent<engine::Button>();
    button->TargetUpgrade = upgrade;
    button->LevelText = &Make("level").AddComponent<engine::Text>();
    button->PriceText = &Make("price").AddComponent<engine::Text>();
    button->UpgradePriceText = &Make("priceShown");
    button->RVUpgradeIcon = &Make("videoIcon");
  }
  // Invokes the handler directly, without a pointer, and answers any video asked for, so a
  // purchase is settled when this returns.
  void Click() {
    button->SelfButton->onClick.Invoke(ctx);
    AnswerAds();
  }
  bool VideoIconShown() const {
    return button->RVUpgradeIcon->activeSelf() && !button->UpgradePriceText->activeSelf();
  }

  Speed* upgrade = nullptr;
  UpgradeButton* button = nullptr;
};

TEST_F(UpgradeButtonTest, ShowsLevelAndPriceAndRefreshesAfterAnUpgrade) {
  wallet = 1000;
  LoadWithWallet(*upgrade);
  Frames(1);
  EXPECT_EQ(button->LevelText->text, "1 lvl");
  EXPECT_EQ(button->PriceText->text, "100$");
  Click();
  EXPECT_EQ(button->LevelText->text, "2 lvl");
  EXPECT_EQ(button->PriceText->text, "120$");
  EXPECT_FALSE(VideoIconShown());
}

TEST_F(UpgradeButtonTest, FiveVideoUpgradesPerLevelLoadThenItLocksUntilMoneySuffices) {
  ScriptVideo("reward_free_upgrade", engine::AdOutcome::Finished);
  // Level 2 is stored because a short wallet at level 1 is not offered a video.
  store().SetInt("speed", 2);
  wallet = 0;
  LoadWithWallet(*upgrade);
  Frames(1);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(button->Active) << i;
    EXPECT_TRUE(VideoIconShown()) << i;
    Click();
  }
  EXPECT_EQ(upgrade->CurrentLevel(), 7);
  EXPECT_FALSE(button->Active);
  EXPECT_FALSE(VideoIconShown());
  Click();  // locked: nothing asked, nothing bought
  EXPECT_EQ(upgrade->CurrentLevel(), 7);
  EXPECT_EQ(ctx.Get<engine::Ads>().History().size(), 5u);
  upgrade->ResetRVUpgrades();  // the next level load
  Frames(1);
  EXPECT_TRUE(button->Active);
  EXPECT_TRUE(VideoIconShown());
  upgrade->RVUpgradesLeft = 0;
  // A wallet equal to the price is enough to unlock the button, even with no videos left.
  wallet = upgrade->CurrentPrice();
  Frames(1);
  EXPECT_TRUE(button->Active);
  EXPECT_FALSE(VideoIconShown());
}

TEST_F(UpgradableTest, TheScreenShowsOneOfTheTwoButtonsByTheRemoteSwitch) {
  for (const bool towSpeed : {true, false}) {
    ProjectGameSettings doc;
    doc.gameplaySettings.speedOnOff = towSpeed;
    UseSettings(doc);
    // The second round makes objects with the same names again; the screen works on the references
    // it is given, so the first round's do not interfere.
    engine::GameObject& tow = Make("tow");
    engine::GameObject& speed = Make("speedButton");
    engine::GameObject& holder = Make("screen");
    holder.SetActive(false);  // wakes once its references are set
    auto& screen = holder.AddComponent<UpgradeScreen>();
    screen.towSpeedButton = &tow;
    screen.speedButton = &speed;
    holder.SetActive(true);
    EXPECT_EQ(tow.activeSelf(), towSpeed);
    EXPECT_EQ(speed.activeSelf(), !towSpeed);
  }
}

}  // namespace
}  // namespace towline
