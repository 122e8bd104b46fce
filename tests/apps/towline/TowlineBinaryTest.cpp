// The towline binary end to end: a headless hold-and-release run with a
// trace, the demonstration, and runs that must fail with their reason last.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

namespace fs = std::filesystem;

class TowlineBinaryTest : public ::testing::Test, protected testing::BinaryRun {
 protected:
  using BinaryRun::Run;
  TowlineBinaryTest()
      : BinaryRun(TOWLINE_BINARY,
                  std::string("binary_") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
};

TEST_F(TowlineBinaryTest, HoldAndReleaseTraceShowsTheSpeedRisingAndFalling) {
  const int scene = testing::DriveSceneIndex();
  ASSERT_GE(scene, 0);
  Write("hold.json", R"([{"t": 0.2, "do": "down"}, {"t": 1.6, "do": "up"}])");
  const std::string trace = (dir / "out.jsonl").string();
  ASSERT_EQ(Run("--headless --scene " + std::to_string(scene) + " --script " +
                (dir / "hold.json").string() + " --trace " + trace),
            0)
      << Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front()["ev"], "start");
  EXPECT_EQ(all.back()["ev"], "quit");
  ASSERT_EQ(testing::Events(all, "touch_down").size(), 1u);
  ASSERT_EQ(testing::Events(all, "touch_up").size(), 1u);
  for (const auto& r : all) {
    EXPECT_TRUE(r.contains("frame") && r.contains("t") && r.contains("ev")) << r.dump();
  }
  // Rising to the top speed while held, falling to 0 after the lift.
  const double down = testing::Events(all, "touch_down")[0]["t"].get<double>();
  const double up = testing::Events(all, "touch_up")[0]["t"].get<double>();
  double previous = -1.0, peak = 0.0;
  bool risingOnly = true;
  for (const auto& r : testing::Events(all, "truck")) {
    const double t = r["t"].get<double>(), v = r["speed"].get<double>();
    if (t >= down && t < up) {
      risingOnly = risingOnly && v >= previous;
      previous = v;
    }
    peak = std::max(peak, v);
    EXPECT_TRUE(r.contains("pos") && r.contains("tf") && r.contains("isMove") &&
                r.contains("isAutoMove"));
  }
  EXPECT_TRUE(risingOnly);
  EXPECT_DOUBLE_EQ(peak, 10.0);
  EXPECT_EQ(testing::SpeedAt(all, up + 0.15), 0.0);
  EXPECT_GT(testing::TruckAt(all, up + 0.15).value()["pos"].get<double>(), 5.0);
}

TEST_F(TowlineBinaryTest, HelpAndTheDemonstrationEndWell) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(Read("out.txt").find("--script FILE"), std::string::npos);
  EXPECT_NE(Read("out.txt").find("--screenshot FILE"), std::string::npos);
  EXPECT_EQ(Run("--headless"), 0) << Read("err.txt");
  const std::string report = Read("out.txt");
  EXPECT_NE(report.find("the truck drives off"), std::string::npos) << report;
  EXPECT_NE(report.find("top speed 10.00"), std::string::npos) << report;
}

TEST_F(TowlineBinaryTest, BadRunsEndWithTheirReasonLast) {
  Write("bad.json", R"([{"t": 0.1, "do": "jump"}])");
  struct Row {
    std::string args;
    std::string reason;
  };
  const std::vector<Row> rows = {
      {"--headless --fly", "towline: unknown option '--fly'"},
      {"--headless --script " + (dir / "missing.json").string(), "towline: script '"},
      {"--headless --script " + (dir / "bad.json").string(), "unknown action 'jump'"},
      {"--headless --scene 99", "towline: no scene 99"},
      {"--headless --ads maybe", "towline: --ads"},
      {"--headless --remote-settings " + (dir / "none.json").string(),
       "towline: cannot read the remote settings"},
      {"--headless --trace " + (dir / "no" / "such" / "dir.jsonl").string(),
       "towline: cannot write the trace"},
      {"--headless --frames 3 --screenshot " + (dir / "shot.png").string(),
       "towline: --screenshot needs a window"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    EXPECT_NE(Run(row.args), 0);
    const std::string last = LastErrorLine();
    EXPECT_EQ(last.rfind("towline: ", 0), 0u) << last;
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
  }
}

TEST_F(TowlineBinaryTest, ADataDirThatIsNoUsableFolderEndsTheRunBeforeItPlays) {
  Write("a-file", "not a folder");
  struct Row {
    std::string dataDir;
    std::string reason;
  };
  const std::vector<Row> rows = {
      {(dir / "a-file").string(), "is not a folder"},
      {"/proc", "is not writable"},  // not even for root
      {"/dev/null/x", "cannot be made"},
  };
  const fs::path trace = dir / "t.jsonl";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dataDir);
    EXPECT_NE(Run("--headless --frames 1 --data-dir " + row.dataDir + " --trace " + trace.string()),
              0);
    const std::string last = LastErrorLine();
    EXPECT_EQ(last.rfind("towline: --data-dir '" + row.dataDir + "' ", 0), 0u) << last;
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
    EXPECT_FALSE(fs::exists(trace));
  }
  const fs::path fresh = dir / "new" / "folder";
  EXPECT_EQ(Run("--headless --frames 1 --data-dir " + fresh.string()), 0) << Read("err.txt");
  EXPECT_TRUE(fs::is_directory(fresh));
}

TEST_F(TowlineBinaryTest, FramesAndSecondsBoundTheRun) {
  const std::string trace = (dir / "t.jsonl").string();
  ASSERT_EQ(Run("--headless --frames 30 --trace " + trace), 0) << Read("err.txt");
  std::ifstream in(trace);
  std::string line, last;
  while (std::getline(in, line)) last = line;
  const auto quit = nlohmann::json::parse(last);
  EXPECT_EQ(quit["ev"], "quit");
  EXPECT_EQ(quit["frames"], 30);
  EXPECT_EQ(quit["reason"], "frames");
  ASSERT_EQ(Run("--headless --seconds 0.5 --seed 7 --trace " + trace), 0) << Read("err.txt");
  std::ifstream again(trace);
  while (std::getline(again, line)) last = line;
  EXPECT_EQ(nlohmann::json::parse(last)["reason"], "seconds");
  EXPECT_EQ(nlohmann::json::parse(last)["frames"], 30);
}

}  // namespace
}  // namespace towline::app
