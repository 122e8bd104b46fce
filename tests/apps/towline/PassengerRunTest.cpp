// The towline binary on the passengers scene, three runs on one data folder:
// stop at the pick-up point until the offer shows, accept it, drive on (with
// a wait long enough for a ride remark) and stop at the drop-off point. The
// first passenger of a fresh game is free; the count the first run saved at
// quit makes the second run's offer ask for a video first; with the video
// skipped the third run's offer stays open. A fourth run, on a fresh folder,
// declines the offer and drives on through the stop.
#include <string>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

using testing::Records;

// The accept button sits 200 units below the centre of the reference screen.
constexpr const char* kScript = R"([
  {"t": 0.2, "do": "down"}, {"t": 6.2, "do": "up"},
  {"t": 8.0, "do": "tap", "x": 540, "y": 1160},
  {"t": 11.0, "do": "down"}, {"t": 15.0, "do": "up"},
  {"t": 24.0, "do": "down"}, {"t": 28.5, "do": "up"}])";

// The decline button sits 450 units below the centre.
constexpr const char* kDeclineScript = R"([
  {"t": 0.2, "do": "down"}, {"t": 6.2, "do": "up"},
  {"t": 8.0, "do": "tap", "x": 540, "y": 1410},
  {"t": 9.0, "do": "down"}, {"t": 20.0, "do": "up"}])";

struct RunResult {
  int status = -1;
  std::string errors;
  Records all;
};

class PassengerRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::BinaryRun run(TOWLINE_BINARY, "passenger_run");
    run.Write("script.json", kScript);
    run.Write("decline.json", kDeclineScript);
    const char* ads[] = {"finished", "finished", "skipped", "finished"};
    for (int i = 0; i < 4; ++i) {
      const bool decline = i == 3;
      const std::string data = (run.dir / (decline ? "fresh" : "data")).string();
      const std::string script = (run.dir / (decline ? "decline.json" : "script.json")).string();
      const std::string trace = (run.dir / ("out" + std::to_string(i) + ".jsonl")).string();
      runs[i].status = run.Run(std::string("--headless --scene passengers --ads ") + ads[i] +
                               " --data-dir " + data + " --script " + script + " --trace " + trace);
      runs[i].errors = run.Read("err.txt");
      runs[i].all = testing::ReadTrace(trace);
    }
  }
  static void TearDownTestSuite() {
    for (RunResult& r : runs) r.all.clear();
  }

  // The passenger states and ad requests of run `i`, in order.
  static std::vector<std::string> Sequence(int i) {
    std::vector<std::string> out;
    for (const auto& r : runs[i].all) {
      if (r["ev"] == "passenger") out.push_back(r["state"].get<std::string>());
      if (r["ev"] == "ad_request") out.push_back("ad " + r["placement"].get<std::string>());
    }
    return out;
  }

  static inline RunResult runs[4];
};

TEST_F(PassengerRunTest, EveryRunEndsAsScripted) {
  for (const RunResult& r : runs) {
    EXPECT_EQ(r.status, 0) << r.errors;
    ASSERT_FALSE(r.all.empty());
    EXPECT_EQ(r.all.back()["reason"], "script");
  }
}

TEST_F(PassengerRunTest, TheFirstPassengerIsFreePaysAtTheFareTimeRemarksAndGetsOut) {
  using Steps = std::vector<std::string>;
  EXPECT_EQ(Sequence(0), (Steps{"offer", "accepted", "dropped"}));
  const Records passenger = testing::Events(runs[0].all, "passenger");
  ASSERT_EQ(passenger.size(), 3u);
  EXPECT_EQ(passenger[0]["count"], 0);
  const Records money = testing::Events(runs[0].all, "money");
  ASSERT_EQ(money.size(), 1u);
  EXPECT_EQ(money[0]["reason"], "passenger");
  EXPECT_EQ(money[0]["delta"], passenger[0]["reward"]);
  // The stop's walk delay (1 s) and pick-up delay (1.5 s) after the accept.
  EXPECT_NEAR(money[0]["t"].get<double>() - passenger[1]["t"].get<double>(), 2.5, 1.0 / 60.0);

  std::vector<std::string> panels;
  for (const auto& r : testing::Events(runs[0].all, "remark")) {
    panels.push_back(r["panel"].get<std::string>());
    EXPECT_FALSE(r["key"].get<std::string>().empty());
  }
  // Pick-up on the truck, a ride remark 15 s later, the drop-off on the
  // arriving person's own panel.
  EXPECT_EQ(panels, (Steps{"Pickup Remark", "Ride Remark", "Speech"}));
}

TEST_F(PassengerRunTest, TheSavedCountMakesTheNextOfferAskForAVideoFirst) {
  using Steps = std::vector<std::string>;
  EXPECT_EQ(Sequence(1), (Steps{"offer", "ad reward_paygate", "accepted", "dropped"}));
  EXPECT_EQ(testing::Events(runs[1].all, "passenger")[0]["count"], 1);
  const Records money = testing::Events(runs[1].all, "money");
  ASSERT_EQ(money.size(), 1u);
  EXPECT_EQ(money[0]["total"], 2 * money[0]["delta"].get<int>());  // the first fare was kept
}

TEST_F(PassengerRunTest, ASkippedVideoLeavesTheOfferOpen) {
  using Steps = std::vector<std::string>;
  EXPECT_EQ(Sequence(2), (Steps{"offer", "ad reward_paygate"}));
  EXPECT_TRUE(testing::Events(runs[2].all, "money").empty());
  bool shown = false;
  for (const auto& r : testing::Events(runs[2].all, "screen")) {
    if (r["name"] == "Offer Screen") shown = r["shown"].get<bool>();
  }
  EXPECT_TRUE(shown);
}

// Deactivated at the decline, the pick-up point reports no exit when the
// truck drives on: the person walks off once, with one remark.
TEST_F(PassengerRunTest, ADeclinedPersonWalksOffOnceAndTheTruckDrivesOn) {
  using Steps = std::vector<std::string>;
  EXPECT_EQ(Sequence(3), (Steps{"offer", "declined", "ignored"}));
  const Records remarks = testing::Events(runs[3].all, "remark");
  ASSERT_EQ(remarks.size(), 1u);
  EXPECT_EQ(remarks[0]["panel"], "Speech");
  EXPECT_TRUE(testing::Events(runs[3].all, "money").empty());
  const auto end = testing::TruckAt(runs[3].all, 20.0);
  ASSERT_TRUE(end);
  EXPECT_GT((*end)["pos"].get<double>(), 100.0);
}

}  // namespace
}  // namespace towline::app
