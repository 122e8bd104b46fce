// The towline binary on the truck scene: stop beside a car of 100, a
// forbidden car and a car of 50 until each ring hooks it, drive over a bump
// and into a cone at the truck's side, stop beside the VIP car until its
// video has played and its ring hooked it, then drive to the fork, whose
// stop point holds the truck for two seconds.
#include <fstream>
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// The lifts beside each car and the drives on.
constexpr const char* kScript = R"([
  {"t": 0.2, "do": "down"}, {"t": 4.5, "do": "up"},
  {"t": 6.0, "do": "down"}, {"t": 9.8, "do": "up"},
  {"t": 11.5, "do": "down"}, {"t": 17.3, "do": "up"},
  {"t": 19.0, "do": "down"}, {"t": 28.9, "do": "up"},
  {"t": 31.5, "do": "down"}, {"t": 38.0, "do": "up"}])";

class TruckRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::BinaryRun run(TOWLINE_BINARY, "truck_run");
    run.Write("script.json", kScript);
    const std::string trace = (run.dir / "out.jsonl").string();
    status = run.Run("--headless --scene truck --ads finished --script " +
                     (run.dir / "script.json").string() + " --trace " + trace);
    errors = run.Read("err.txt");
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  }
  static void TearDownTestSuite() { all.clear(); }

  static inline int status = -1;
  static inline std::string errors;
  static inline Records all;
};

TEST_F(TruckRunTest, TheRunEndsAsScripted) {
  EXPECT_EQ(status, 0) << errors;
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back()["ev"], "quit");
  EXPECT_EQ(all.back()["reason"], "script");
}

TEST_F(TruckRunTest, EachCarIsHookedWithItsPriceAndTheCountAfterIt) {
  const Records hooked = testing::Events(all, "car_hooked");
  ASSERT_EQ(hooked.size(), 4u);
  const struct {
    const char* car;
    int price;
    int count;
  } expected[] = {
      {"Car 100", 100, 1}, {"Forbidden Car", 0, 2}, {"Car 50", 50, 3}, {"VIP Car", 200, 3}};
  for (std::size_t i = 0; i < hooked.size(); ++i) {
    SCOPED_TRACE(expected[i].car);
    EXPECT_EQ(hooked[i]["car"], expected[i].car);
    EXPECT_EQ(hooked[i]["price"], expected[i].price);
    EXPECT_EQ(hooked[i]["count"], expected[i].count);
  }
}

// The level money: each hook's price, the forbidden car's share of the car
// towed then, the truck's own bump and the car the cone knocked off.
TEST_F(TruckRunTest, TheLevelMoneyFollowsHooksTheForbiddenLossTheBumpAndTheCrash) {
  const Records money = testing::Events(all, "level_money");
  const Records hooked = testing::Events(all, "car_hooked");
  ASSERT_EQ(hooked.size(), 4u);
  auto deltaAt = [&](int frame) {
    int sum = 0;
    for (const auto& m : money) {
      if (m["frame"] == frame) sum += m["delta"].get<int>();
    }
    return sum;
  };
  EXPECT_EQ(deltaAt(hooked[0]["frame"]), 100);
  EXPECT_EQ(deltaAt(hooked[1]["frame"]), -10);  // 10% of the car of 100
  EXPECT_EQ(deltaAt(hooked[2]["frame"]), 50);
  EXPECT_EQ(deltaAt(hooked[3]["frame"]), 200);

  nlohmann::json truckBump;
  for (const auto& o : testing::Events(all, "obstacle")) {
    if (o["contact"] == "truck_bump") truckBump = o;
  }
  ASSERT_FALSE(truckBump.is_null());
  EXPECT_EQ(truckBump["kind"], "bump");
  EXPECT_EQ(truckBump["effect"], "price");
  EXPECT_EQ(truckBump["value"], 5);  // 10% of the front car, the car of 50
  EXPECT_FALSE(truckBump["crashed"].get<bool>());
  EXPECT_EQ(deltaAt(truckBump["frame"]), -5);
}

TEST_F(TruckRunTest, TheConeKnocksOffTheFrontCarAndThrowsTheTruckBack) {
  const Records lost = testing::Events(all, "car_lost");
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0]["car"], "Car 50");
  EXPECT_EQ(lost[0]["reason"], "side");
  EXPECT_EQ(lost[0]["count"], 2);
  const double crash = lost[0]["t"].get<double>();
  const auto before = testing::TruckAt(all, crash - 0.02);
  const auto after = testing::TruckAt(all, crash + 0.7);
  ASSERT_TRUE(before && after);
  EXPECT_NEAR((*before)["pos"].get<double>() - (*after)["pos"].get<double>(), 20.0, 1.5);
}

TEST_F(TruckRunTest, TheForkStopPointHoldsTheTruckForTwoSeconds) {
  double stopped = -1.0;
  double drove = -1.0;
  for (const auto& r : testing::Events(all, "truck")) {
    const double t = r["t"].get<double>();
    if (t < 31.5) continue;
    if (stopped < 0 && !r["isMove"].get<bool>()) stopped = t;
    if (stopped >= 0 && drove < 0 && r["isMove"].get<bool>()) drove = t;
  }
  ASSERT_GT(stopped, 0.0);
  ASSERT_GT(drove, 0.0);
  EXPECT_NEAR(drove - stopped, 2.0, 2.0 / 60.0 + 1e-6);
  EXPECT_LT(drove, 38.0);  // the finger was still held
}

}  // namespace
}  // namespace towline::app
