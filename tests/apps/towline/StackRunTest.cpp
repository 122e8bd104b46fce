// The towline binary on the two stack scenes: the stand-in truck stops by
// each parked car until its ring hooks it (the VIP car joins only after its
// video), then drives through a bump, a gate, a roadside cone, a low post
// only towed cars reach and a road block that ends the level on an empty
// stack. Each run's hooks, losses and contacts are checked as a whole.
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

// Stops by the three parked cars in turn, then holds to the end.
constexpr const char* kHookThree =
    R"([{"t": 0.2, "do": "down"}, {"t": 4.45, "do": "up"}, {"t": 6.0, "do": "down"},
        {"t": 9.28, "do": "up"}, {"t": 10.8, "do": "down"}, {"t": 14.08, "do": "up"},
        {"t": 16.5, "do": "down"}, {"t": 35, "do": "quit"}])";
constexpr const char* kHookNone = R"([{"t": 0.2, "do": "down"}, {"t": 30, "do": "quit"}])";

using Hook = std::tuple<std::string, int, int>;          // car, price, count
using Lost = std::tuple<std::string, std::string, int>;  // car, reason, count
// kind, effect, value, contact, crashed
using Contact = std::tuple<std::string, std::string, int, std::string, bool>;

struct StackRun {
  const char* label;
  const char* scene;
  const char* ads;
  const char* script;
  std::vector<Hook> hooks;
  std::vector<Lost> lost;
  std::vector<Contact> contacts;
  std::vector<int> crashMoney;  // the money of each "crash" analytics event
};

const Hook kA{"Car A", 100, 1};
const Hook kB{"Car B", 150, 2};
const Hook kVip{"VIP Car", 200, 3};

// Car A 100 and Car B 150 (towed behind the VIP car, newest first); the
// bump takes a tenth of each (the VIP car keeps its price), the gate a tenth
// of every car (90 -> 81, 135 -> 121).
const StackRun kRuns[] = {
    {"tow_vip",
     "stack_tow",
     "finished",
     kHookThree,
     {kA, kB, kVip},
     // The VIP car meets the post first: it stays, both cars behind go.
     {{"Car B", "stack", 2}, {"Car A", "stack", 1}},
     {{"splitRoad", "price", 0, "bump", false},
      {"splitRoad", "price", 15, "bump", false},
      {"splitRoad", "price", 10, "bump", false},
      {"gate", "price", 23, "front", true},
      {"cone", "none", 0, "side", true},
      {"post", "knock_off", 202, "stack", true},
      {"roadBlock", "price", 0, "front", true}},
     // Computed losses (the VIP car's 20 included); the post sends the hit
     // car's price.
     {20, 15, 10, 43, 0, 200, 20}},
    {"tow_no_video",
     "stack_tow",
     "failed",
     kHookThree,
     {kA, kB},
     {{"Car B", "side", 1}, {"Car A", "stack", 0}},
     {{"splitRoad", "price", 15, "bump", false},
      {"splitRoad", "price", 10, "bump", false},
      {"gate", "price", 23, "front", true},
      {"cone", "knock_off", 121, "side", true},
      {"post", "knock_off", 81, "stack", true},
      {"roadBlock", "game_over", 0, "front", true}},
     {15, 10, 23, 121, 81}},
    {"tow_nothing_hooked",
     "stack_tow",
     "finished",
     kHookNone,
     {},
     {},
     {{"gate", "none", 0, "front", true},
      {"cone", "none", 0, "side", true},
      {"roadBlock", "game_over", 0, "front", true}},
     {}},
    // The VIP car rides on the carrier: the bump and the post meet only the
    // towed cars.
    {"carrier_vip",
     "stack_carrier",
     "finished",
     kHookThree,
     {kA, kB, kVip},
     {{"Car B", "stack", 2}, {"Car A", "stack", 1}},
     {{"splitRoad", "price", 15, "bump", false},
      {"splitRoad", "price", 10, "bump", false},
      {"gate", "price", 23, "front", true},
      {"cone", "none", 0, "side", true},
      {"post", "knock_off", 202, "stack", true},
      {"roadBlock", "price", 0, "front", true}},
     {15, 10, 43, 0, 121, 20}},
    // Car B rides on the carrier until the cone knocks it off; Car A takes
    // its place, so no towed car is left to meet the post and the road block
    // dents Car A (81 -> 72).
    {"carrier_hand_over",
     "stack_carrier",
     "failed",
     kHookThree,
     {kA, kB},
     {{"Car B", "side", 1}},
     {{"splitRoad", "price", 10, "bump", false},
      {"gate", "price", 24, "front", true},
      {"cone", "knock_off", 135, "side", true},
      {"roadBlock", "price", 9, "front", true}},
     {10, 24, 135, 9}},
};

void PrintTo(const StackRun& run, std::ostream* os) { *os << run.label; }

class StackRunTest : public ::testing::TestWithParam<StackRun> {};

testing::Records RunScene(const testing::BinaryRun& run, const StackRun& p) {
  run.Write("script.json", p.script);
  const std::string trace = (run.dir / "out.jsonl").string();
  const int status =
      run.Run(std::string("--headless --scene ") + p.scene + " --script " +
              (run.dir / "script.json").string() + " --ads " + p.ads + " --trace " + trace);
  EXPECT_EQ(status, 0) << run.Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  return all;
}

TEST_P(StackRunTest, HooksLossesAndContactsFollowTheRules) {
  const StackRun& p = GetParam();
  testing::BinaryRun run(TOWLINE_BINARY, std::string("stack_") + p.label);
  const testing::Records all = RunScene(run, p);

  std::vector<Hook> hooks;
  for (const auto& r : testing::Events(all, "car_hooked")) {
    hooks.emplace_back(r["car"], r["price"], r["count"]);
  }
  EXPECT_EQ(hooks, p.hooks);
  std::vector<Lost> lost;
  for (const auto& r : testing::Events(all, "car_lost")) {
    lost.emplace_back(r["car"], r["reason"], r["count"]);
  }
  EXPECT_EQ(lost, p.lost);
  std::vector<Contact> contacts;
  for (const auto& r : testing::Events(all, "obstacle")) {
    contacts.emplace_back(r["kind"], r["effect"], r["value"], r["contact"], r["crashed"]);
  }
  EXPECT_EQ(contacts, p.contacts);
  std::vector<int> crashMoney;
  for (const auto& r : testing::Events(all, "analytics")) {
    ASSERT_EQ(r["event"], "crash");
    // [level, money lost, type, obstacle]
    const auto params = nlohmann::json::parse(r["params"].get<std::string>());
    EXPECT_EQ(params[0], 1);
    crashMoney.push_back(params[1]);
  }
  EXPECT_EQ(crashMoney, p.crashMoney);
  // A VIP car joins after its full ring, once its video has finished.
  int vipRingFull = -1;
  for (const auto& r : testing::Events(all, "ring")) {
    if (r["car"] == "VIP Car" && r["fill"] == 1.0) vipRingFull = r["frame"];
  }
  for (const auto& r : testing::Events(all, "car_hooked")) {
    if (r["car"] != "VIP Car") continue;
    EXPECT_EQ(std::string(p.ads), "finished");
    EXPECT_GT(r["frame"].get<int>(), vipRingFull);
    EXPECT_GE(vipRingFull, 0);
  }
}

TEST(StackRunGameOverTest, AContactOnAnEmptyStackThatEndsTheLevelStopsTheTruck) {
  testing::BinaryRun run(TOWLINE_BINARY, "stack_game_over");
  const testing::Records all = RunScene(run, kRuns[2]);
  double overAt = -1.0;
  for (const auto& r : testing::Events(all, "obstacle")) {
    if (r["effect"] == "game_over") overAt = r["t"];
  }
  ASSERT_GT(overAt, 0.0);
  // The finger stays down, yet the truck comes to a stand before the block
  // and stays there.
  const auto last = testing::TruckAt(all, 30.0);
  ASSERT_TRUE(last.has_value());
  EXPECT_FALSE((*last)["isMove"].get<bool>());
  EXPECT_EQ((*last)["speed"].get<double>(), 0.0);
  EXPECT_LT((*last)["pos"].get<double>(), 250.0);
  EXPECT_LT(testing::SpeedAt(all, overAt + 0.5), testing::SpeedAt(all, overAt - 0.1));
}

INSTANTIATE_TEST_SUITE_P(Runs, StackRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace towline::app
