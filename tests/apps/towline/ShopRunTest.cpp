// The towline binary on the shop scene, three runs on one data folder: the
// first buys the 800 skin and a random unlock and taps the unlock again while
// its walk runs (nothing more is paid); the second, six hours and a second
// later, claims the free money with a finished video (a copy of the folder
// with a skipped video gets nothing); the third starts with the won skin on
// and the wallet at 950.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/KeyValueStore.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

// Screen points of the shop scene's buttons (1080 x 1920, y down).
constexpr const char* kRedSkin = R"("x": 650, "y": 460)";
constexpr const char* kRandom = R"("x": 540, "y": 710)";
constexpr const char* kFreeMoney = R"("x": 540, "y": 1610)";

testing::Records ReadTrace(const std::filesystem::path& file) {
  testing::Records all;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  return all;
}

void SeedWallet(const std::filesystem::path& data, int money) {
  engine::Context context;
  context.log().SetStderr(false);
  auto& store = context.Get<engine::KeyValueStore>();
  store.SetDataDirectory(data);
  store.SetInt("money", money);
  ASSERT_TRUE(store.Flush());
}

class ShopRunTest : public ::testing::Test {
 protected:
  // A run of the shop scene on `data` at `clock`; its trace.
  testing::Records Run(const std::filesystem::path& data, const std::string& clock,
                       const std::string& script, const std::string& extra = "") {
    const std::string name = "run" + std::to_string(runs++);
    run.Write(name + ".json", script);
    const auto trace = run.dir / (name + ".jsonl");
    EXPECT_EQ(run.Run("--headless --scene shop --data-dir " + data.string() + " --clock " + clock +
                      " --script " + (run.dir / (name + ".json")).string() + " --trace " +
                      trace.string() + " " + extra),
              0)
        << run.LastErrorLine();
    return ReadTrace(trace);
  }

  testing::BinaryRun run{TOWLINE_BINARY, "shop"};
  int runs = 0;
};

TEST_F(ShopRunTest, BuyingUnlockingAndClaimingFreeMoneyCarryOverRestarts) {
  const auto data = run.dir / "D";
  SeedWallet(data, 2000);
  const std::string buy = std::string("[{\"t\": 0.5, \"do\": \"tap\", ") + kRedSkin +
                          "}, {\"t\": 2, \"do\": \"tap\", " + kRandom +
                          "}, {\"t\": 3, \"do\": \"tap\", " + kRandom +
                          "}, {\"t\": 7, \"do\": \"quit\"}]";
  const testing::Records first = Run(data, "2026-01-01T00:00:00Z", buy);

  const auto purchases = testing::Events(first, "purchase");
  ASSERT_EQ(purchases.size(), 3u);
  EXPECT_EQ(purchases[0]["item"], "Red tow truck");
  EXPECT_EQ(purchases[0]["price"], 800);
  EXPECT_EQ(purchases[1]["item"], "Random skin");
  EXPECT_EQ(purchases[1]["price"], 500);
  EXPECT_EQ(purchases[2]["price"], 0) << "the won skin is bought for nothing";
  const auto money = testing::Events(first, "money");
  ASSERT_EQ(money.size(), 2u);
  EXPECT_EQ(money[0]["delta"], -800);
  EXPECT_EQ(money[0]["reason"], "shop");
  EXPECT_EQ(money[1]["delta"], -500);
  EXPECT_EQ(money[1]["reason"], "shop");
  const auto unlocks = testing::Events(first, "unlock");
  ASSERT_EQ(unlocks.size(), 1u) << "the tap during the walk does nothing";
  EXPECT_GE(unlocks[0]["steps"].get<int>(), 8);
  const std::string won = unlocks[0]["item"];
  EXPECT_TRUE(won == "Carrier" || won == "Blue tow truck") << won;
  const auto equips = testing::Events(first, "equip");
  ASSERT_FALSE(equips.empty());
  EXPECT_EQ(equips[0]["item"], "Red tow truck");
  EXPECT_EQ(equips.back()["item"], won);
  const auto skins = testing::Events(first, "skin");
  ASSERT_EQ(skins.size(), 3u);
  EXPECT_EQ(skins[1]["id"], 2);
  const int wonId = skins[2]["id"];
  EXPECT_GT(unlocks[0]["t"].get<double>(), 3.0);
  EXPECT_LT(skins[2]["t"].get<double>(), 7.0);

  // Six hours and a second later: the free money, on a copy with a skipped
  // video and on the folder with a finished one.
  const auto copy = run.dir / "D2";
  std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive);
  const std::string claim = std::string("[{\"t\": 0.5, \"do\": \"tap\", ") + kFreeMoney +
                            "}, {\"t\": 3, \"do\": \"quit\"}]";
  const testing::Records skipped = Run(copy, "2026-01-01T06:00:01Z", claim, "--ads skipped");
  EXPECT_TRUE(testing::Events(skipped, "money").empty());
  EXPECT_TRUE(testing::Events(skipped, "free_money").empty());

  const testing::Records second = Run(data, "2026-01-01T06:00:01Z", claim, "--ads finished");
  const auto paid = testing::Events(second, "money");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0]["delta"], 250);
  EXPECT_EQ(paid[0]["total"], 950);
  EXPECT_EQ(paid[0]["reason"], "free");
  const auto claims = testing::Events(second, "free_money");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0]["award"], 250);
  EXPECT_EQ(claims[0]["left"], 1);

  const testing::Records third =
      Run(data, "2026-01-01T06:10:00Z", "[{\"t\": 0.5, \"do\": \"quit\"}]");
  const auto start = testing::Events(third, "skin");
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start[0]["id"], wonId) << "the won skin is on";
  engine::Context reader;
  reader.log().SetStderr(false);
  reader.Get<engine::KeyValueStore>().SetDataDirectory(data);
  EXPECT_EQ(reader.Get<engine::KeyValueStore>().GetInt("money", -1), 950);
}

}  // namespace
}  // namespace towline::app
