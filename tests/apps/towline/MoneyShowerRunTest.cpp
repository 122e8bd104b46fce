// The towline binary on the game scene, its first position set to the
// money-shower level with the carrier skin stored: the truck stops under
// each of the level's three showers until it has poured all it holds, then
// drives to the end of the road; the finish screen's tap ends the level with
// the poured money.
#include <string>

#include "engine/data/KeyValueStore.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// Stops with the money body (behind the cab) under the showers at 58, 108
// and 158 m of the short road.
constexpr const char* kScript = R"([
  {"t": 0.5, "do": "tap"}, {"t": 1.5, "do": "down"}, {"t": 7.8, "do": "up"},
  {"t": 11.0, "do": "down"}, {"t": 16.32, "do": "up"},
  {"t": 20.0, "do": "down"}, {"t": 25.32, "do": "up"},
  {"t": 29.0, "do": "down"}, {"t": 44.0, "do": "up"},
  {"t": 48.0, "do": "tap"}, {"t": 50.0, "do": "tap"}, {"t": 51.0, "do": "tap"}])";

constexpr int kCarrierSkin = 1;
constexpr int kShowerMoney = 1000;  // each shower's, as the prefab holds it

class MoneyShowerRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::BinaryRun run(TOWLINE_BINARY, "money_shower_run");
    run.Write("script.json", kScript);
    {
      engine::Context context;
      context.log().SetStderr(false);
      auto& store = context.Get<engine::KeyValueStore>();
      store.SetDataDirectory(run.dir / "data");
      store.SetInt("skin_id", kCarrierSkin);
      store.Flush();
    }
    // Position 0 plays list scene 9; as a bonus scene's position its
    // alternative comes with the bonus flag, and the short flag is set too.
    const std::string settings = testing::SettingsFile(run.dir, [](nlohmann::json& g) {
      auto& first = g["levelSubsequence"][0];
      first["levelName"] = 9;
      first["shorterLevelsOnOff"] = true;
      first["bonusLevelOnOff"] = true;
    });
    const std::string trace = (run.dir / "out.jsonl").string();
    status = run.Run("--headless --scene game --remote-settings " + settings + " --script " +
                     (run.dir / "script.json").string() + " --trace " + trace);
    errors = run.Read("err.txt");
    all = testing::ReadTrace(trace);
  }
  static void TearDownTestSuite() { all.clear(); }

  static inline int status = -1;
  static inline std::string errors;
  static inline Records all;
};

TEST_F(MoneyShowerRunTest, TheCarrierPlaysTheMoneyShowerLevelFirst) {
  EXPECT_EQ(status, 0) << errors;
  const Records skin = testing::Events(all, "skin");
  ASSERT_FALSE(skin.empty());
  EXPECT_TRUE(skin.back()["carrier"].get<bool>());
  const Records loads = testing::Events(all, "level_load");
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads[0]["position"], 0);
  EXPECT_EQ(loads[0]["index"], 9);
  const Records starts = testing::Events(all, "level_start");
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts[0]["mode"], "MoneyShower");
}

TEST_F(MoneyShowerRunTest, EachShowerPoursAllItHoldsIntoTheBodyAndSwitchesOff) {
  const Records showers = testing::Events(all, "shower");
  ASSERT_EQ(showers.size(), 9u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("shower " + std::to_string(i + 1));
    const std::string name = "Money Shower Level Shower " + std::to_string(i + 1);
    const struct {
      const char* state;
      int left;
    } expected[] = {{"on", kShowerMoney}, {"empty", 0}, {"off", 0}};
    for (int k = 0; k < 3; ++k) {
      const nlohmann::json& e = showers[static_cast<std::size_t>(i * 3 + k)];
      EXPECT_EQ(e["name"], name);
      EXPECT_EQ(e["state"], expected[k].state);
      EXPECT_EQ(e["left"], expected[k].left);
    }
  }
  // What poured went into the level's money, step by step, while a shower
  // was on.
  int poured = 0;
  for (const nlohmann::json& e : testing::Events(all, "level_money")) {
    const double t = e["t"].get<double>();
    const bool during = [&] {
      for (int i = 0; i < 3; ++i) {
        if (t >= showers[static_cast<std::size_t>(i * 3)]["t"].get<double>() &&
            t <= showers[static_cast<std::size_t>(i * 3 + 1)]["t"].get<double>())
          return true;
      }
      return false;
    }();
    EXPECT_TRUE(during) << e.dump();
    EXPECT_GT(e["delta"].get<int>(), 0);
    poured += e["delta"].get<int>();
  }
  EXPECT_EQ(poured, 3 * kShowerMoney);
}

TEST_F(MoneyShowerRunTest, TheLevelEndsWonWithThePouredMoneyInTheWallet) {
  const Records ends = testing::Events(all, "level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "win");
  EXPECT_EQ(ends[0]["money"], 3 * kShowerMoney);
  const Records money = testing::Events(all, "money");
  ASSERT_FALSE(money.empty());
  EXPECT_EQ(money[0]["delta"], 3 * kShowerMoney);
  EXPECT_EQ(money[0]["total"], 3 * kShowerMoney);
  EXPECT_LT(money[0]["t"].get<double>(), ends[0]["t"].get<double>());
}

}  // namespace
}  // namespace towline::app
