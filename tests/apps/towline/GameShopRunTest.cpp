// The towline binary on the game scene past the tutorial, with 2,000 in the
// wallet: the core start screen's shop button opens the shop, a tap buys the
// 800 skin, the default skin is selected and put back on by the equip
// button, the random unlock (500) wins one of the skins left, a tap on it
// during its walk pays nothing more, and the shop's close button hands the
// screen back to the level's start. Six hours and a second later a run on
// the same data folder starts with the won skin on and the wallet as it was
// left, and the shop's free money with a finished video pays 250 (a copy of
// the folder with a skipped video gets nothing).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Events;
using testing::Records;

class GameShopRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run = new testing::BinaryRun(TOWLINE_BINARY, "game_shop");
    {
      engine::Context context;
      context.log().SetStderr(false);
      auto& store = context.Get<engine::KeyValueStore>();
      store.SetDataDirectory(Data());
      store.SetInt("money", 2000);
      store.SetInt("level", 1);
      ASSERT_TRUE(store.Flush());
    }
    buy = Play("shop.json", Data(), "2026-01-01T00:00:00Z", "", "buy");
    std::filesystem::copy(Data(), run->dir / "skipped", std::filesystem::copy_options::recursive);
    claim = Play("free-money.json", Data(), "2026-01-01T06:00:01Z", "--ads finished", "claim");
    skipped = Play("free-money.json", run->dir / "skipped", "2026-01-01T06:00:01Z", "--ads skipped",
                   "skipped");
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
    buy = claim = skipped = {};
    errors.clear();
  }

  static std::filesystem::path Data() { return run->dir / "data"; }

  static Records Play(const std::string& script, const std::filesystem::path& data,
                      const std::string& clock, const std::string& extra, const std::string& name) {
    const std::string trace = (run->dir / (name + ".jsonl")).string();
    const int status =
        run->Run("--headless --scene game --clock " + clock + " --data-dir " + data.string() +
                 " --script " + (engine::DefaultAssetRoot() / "game" / script).string() +
                 " --trace " + trace + " " + extra);
    EXPECT_EQ(status, 0) << name << ": " << run->LastErrorLine();
    for (const std::string& line : testing::ErrorLines(run->Read("err.txt")))
      errors.push_back(name + ": " + line);
    return testing::ReadTrace(trace);
  }

  static int StoredMoney() {
    engine::Context reader;
    reader.log().SetStderr(false);
    auto& store = reader.Get<engine::KeyValueStore>();
    store.SetDataDirectory(Data());
    return store.GetInt("money", -1);
  }

  static inline testing::BinaryRun* run = nullptr;
  static inline Records buy;
  static inline Records claim;
  static inline Records skipped;
  static inline std::vector<std::string> errors;
};

TEST_F(GameShopRunTest, TheRunsLogNoErrors) { EXPECT_EQ(errors, std::vector<std::string>{}); }

TEST_F(GameShopRunTest, ASkinIsBoughtEquippedAndPutOnTheTruck) {
  const Records purchases = Events(buy, "purchase");
  ASSERT_EQ(purchases.size(), 3u);
  EXPECT_EQ(purchases[0]["item"], "Red tow truck");
  EXPECT_EQ(purchases[0]["price"], 800);
  const Records money = Events(buy, "money");
  ASSERT_EQ(money.size(), 2u);
  EXPECT_EQ(money[0]["delta"], -800);
  EXPECT_EQ(money[0]["total"], 1200);
  EXPECT_EQ(money[0]["reason"], "shop");
  const Records equips = Events(buy, "equip");
  ASSERT_FALSE(equips.empty());
  EXPECT_EQ(equips[0]["item"], "Red tow truck");
  EXPECT_EQ(equips[0]["equipped"], true);
  const Records skins = Events(buy, "skin");
  ASSERT_EQ(skins.size(), 4u);
  EXPECT_EQ(skins[0]["id"], 0) << "the default skin at the start";
  EXPECT_EQ(skins[1]["id"], 2);
  EXPECT_EQ(skins[1]["t"], purchases[0]["t"]);
}

TEST_F(GameShopRunTest, TheEquipButtonPutsTheSelectedDefaultSkinBackOn) {
  const Records selects = Events(buy, "select");
  ASSERT_EQ(selects.size(), 1u);
  EXPECT_EQ(selects[0]["item"], "Tow truck");
  const Records equips = Events(buy, "equip");
  ASSERT_GE(equips.size(), 2u);
  EXPECT_EQ(equips[1]["item"], "Tow truck");
  EXPECT_NEAR(equips[1]["t"].get<double>(), 4.0, 0.1) << "at the equip button's tap";
  const Records skins = Events(buy, "skin");
  ASSERT_EQ(skins.size(), 4u);
  EXPECT_EQ(skins[2]["id"], 0);
  EXPECT_EQ(skins[2]["t"], equips[1]["t"]);
}

TEST_F(GameShopRunTest, TheRandomUnlockWinsASkinLeftAndATapDuringItsWalkPaysNothing) {
  const Records purchases = Events(buy, "purchase");
  ASSERT_EQ(purchases.size(), 3u);
  EXPECT_EQ(purchases[1]["item"], "Random skin");
  EXPECT_EQ(purchases[1]["price"], 500);
  const Records money = Events(buy, "money");
  ASSERT_EQ(money.size(), 2u) << "the tap during the walk is not charged";
  EXPECT_EQ(money[1]["delta"], -500);
  EXPECT_EQ(money[1]["total"], 700);
  EXPECT_EQ(money[1]["reason"], "shop");
  const Records unlocks = Events(buy, "unlock");
  ASSERT_EQ(unlocks.size(), 1u);
  const std::string won = unlocks[0]["item"];
  EXPECT_TRUE(won == "Carrier" || won == "Blue tow truck") << won;
  EXPECT_GT(unlocks[0]["steps"].get<int>(), 0);
  EXPECT_EQ(purchases[2]["item"], won);
  EXPECT_EQ(purchases[2]["price"], 0);
  EXPECT_EQ(Events(buy, "equip").back()["item"], won);
  const Records skins = Events(buy, "skin");
  ASSERT_EQ(skins.size(), 4u);
  EXPECT_NE(skins[3]["id"], skins[1]["id"]);
  EXPECT_NE(skins[3]["id"], 0);
}

// A shop tap over a parked car does not send the truck there, and the level
// starts only at the tap after the shop closed, with the wallet the shop left.
TEST_F(GameShopRunTest, TheShopsTapsLeaveTheTruckStandingUntilTheLevelStarts) {
  const Records starts = Events(buy, "level_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NEAR(starts[0]["t"].get<double>(), 9.5, 0.1);
  EXPECT_EQ(starts[0]["wallet"], 700);
  const double start = starts[0]["t"];
  for (const auto& sample : Events(buy, "truck")) {
    if (sample["t"].get<double>() >= start) break;
    ASSERT_FALSE(sample["isMove"].get<bool>() || sample["isAutoMove"].get<bool>())
        << "the truck moved before the level started: " << sample.dump();
  }
}

TEST_F(GameShopRunTest, ARestartStartsWithTheWonSkinOnAndTheWalletAsLeft) {
  const Records skins = Events(buy, "skin");
  ASSERT_EQ(skins.size(), 4u);
  const Records start = Events(claim, "skin");
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start[0]["id"], skins[3]["id"]);
  EXPECT_EQ(start[0]["frame"], 0);
  const Records money = Events(claim, "money");
  ASSERT_FALSE(money.empty());
  EXPECT_EQ(money[0]["total"].get<int>() - money[0]["delta"].get<int>(), 700);
}

TEST_F(GameShopRunTest, FreeMoneyPaysForAFinishedVideoOnly) {
  const Records asked = Events(claim, "ad_request");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["placement"], "reward_shop_menu");
  EXPECT_EQ(asked[0]["kind"], "rewarded");
  Records free;
  for (const auto& m : Events(claim, "money")) {
    if (m["reason"] == "free") free.push_back(m);
  }
  ASSERT_EQ(free.size(), 1u);
  EXPECT_EQ(free[0]["delta"], 250);
  const Records claims = Events(claim, "free_money");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0]["award"], 250);
  EXPECT_EQ(StoredMoney(), free[0]["total"]);

  ASSERT_EQ(Events(skipped, "ad_request").size(), 1u);
  EXPECT_TRUE(Events(skipped, "free_money").empty());
  for (const auto& m : Events(skipped, "money")) EXPECT_NE(m["reason"], "free");
}

}  // namespace
}  // namespace towline::app
