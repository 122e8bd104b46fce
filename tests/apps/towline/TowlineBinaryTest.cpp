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

// Both a GoogleTest fixture and a binary run, so the tests call Run, Write, Read and dir directly.
// GoogleTest's own base class also has a member called Run; the using-declaration below settles
// which one the bare name means.
class TowlineBinaryTest : public ::testing::Test, protected testing::BinaryRun {
 protected:
  using BinaryRun::Run;
  // The running test's name becomes part of the run's name, which keeps the tests of this fixture
  // apart. GoogleTest sets the current test before it builds the fixture, so the pointer is valid
  // here.
  TowlineBinaryTest()
      : BinaryRun(TOWLINE_BINARY,
                  std::string("binary_") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
};

TEST_F(TowlineBinaryTest, HoldAndReleaseTraceShowsTheSpeedRisingAndFalling) {
  const int scene = testing::DriveSceneIndex();
  ASSERT_GE(scene, 0);
  // Holds for 1.4 s, long enough to reach the top speed. The script has no quit step, so the run
  // has to end by itself.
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
  // Exactly one press and one lift, which also makes the [0] lookups below valid.
  ASSERT_EQ(testing::Events(all, "touch_down").size(), 1u);
  ASSERT_EQ(testing::Events(all, "touch_up").size(), 1u);
  for (const auto& r : all) {
    EXPECT_TRUE(r.contains("frame") && r.contains("t") && r.contains("ev")) << r.dump();
  }
  // Rising to the top speed while held, falling to 0 after the lift.
  const double down = testing::Events(all, "touch_down")[0]["t"].get<double>();
  const double up = testing::Events(all, "touch_up")[0]["t"].get<double>();
  // Starts below any real speed, so a first sample of 0 counts as rising.
  double previous = -1.0, peak = 0.0;
  bool risingOnly = true;
  for (const auto& r : testing::Events(all, "truck")) {
    const double t = r["t"].get<double>(), v = r["speed"].get<double>();
    // The frame of the lift is left out, since the speed may already fall there. Equal neighbours
    // are accepted because the speed stays level once it reaches the top.
    if (t >= down && t < up) {
      risingOnly = risingOnly && v >= previous;
      previous = v;
    }
    // Taken over the whole run, not just the hold, so a speed above the top after the lift would
    // show too.
    peak = std::max(peak, v);
    EXPECT_TRUE(r.contains("pos") && r.contains("tf") && r.contains("isMove") &&
                r.contains("isAutoMove"));
  }
  EXPECT_TRUE(risingOnly);
  // The top speed is met exactly and not overshot at any sample.
  EXPECT_DOUBLE_EQ(peak, 10.0);
  EXPECT_EQ(testing::SpeedAt(all, up + 0.15), 0.0);
  EXPECT_GT(testing::TruckAt(all, up + 0.15).value()["pos"].get<double>(), 5.0);
}

TEST_F(TowlineBinaryTest, HelpAndTheDemonstrationEndWell) {
  EXPECT_EQ(Run("-h"), 0);
  const std::string help = Read("out.txt");
  for (const char* part : {"--script FILE", "--screenshot FILE", "--fps-unlimited", "F11",
                           "hold the left mouse button", "short demonstration",
                           "~/.local/share/towline", "(default 1)", R"({"t": s, "do": )"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // No script is given: the drive scene then plays its demonstration and prints a report to the
  // standard output.
  EXPECT_EQ(Run("--headless --scene drive"), 0) << Read("err.txt");
  const std::string report = Read("out.txt");
  EXPECT_NE(report.find("the truck drives off"), std::string::npos) << report;
  EXPECT_NE(report.find("top speed 10.00"), std::string::npos) << report;
}

TEST_F(TowlineBinaryTest, BadRunsEndWithTheirReasonLast) {
  // Valid JSON with a valid time, so only the unknown action can fail it.
  Write("bad.json", R"([{"t": 0.1, "do": "jump"}])");
  struct Row {
    std::string args;
    std::string reason;
  };
  // Each row breaks one rule. The doubled seed uses both spellings, "--seed 1" and "--seed=2",
  // which must count as the same option.
  const std::vector<Row> rows = {
      {"--headless --fly", "towline: unknown option '--fly'"},
      {"--headless --script " + (dir / "missing.json").string(), "towline: script '"},
      {"--headless --script " + (dir / "bad.json").string(), "unknown action 'jump'"},
      {"--headless --scene 99", "towline: no scene 99"},
      {"--headless --scene nowhere", "towline: no scene named 'nowhere' in the build list"},
      {"--headless --frames 0", "towline: --frames takes a whole number, 1 or more: '0'"},
      {"--headless --seconds 0", "towline: --seconds takes a number of seconds, more than 0"},
      {"--headless --seed 1 --seed=2", "towline: option '--seed' is given twice"},
      {"--headless --ads maybe", "towline: --ads"},
      {"--headless --clock 2026-01-01", "towline: --clock takes a time in ISO 8601 UTC"},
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
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(last.rfind("towline: ", 0), 0u) << last;
    // Searched anywhere in the line, because some reasons stand behind a file name: "unknown
    // action 'jump'" follows the script's path.
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
  }
}

TEST_F(TowlineBinaryTest, ADataDirThatIsNoUsableFolderEndsTheRunBeforeItPlays) {
  Write("a-file", "not a folder");
  struct Row {
    std::string dataDir;
    std::string reason;
  };
  // Three ways to fail: a plain file in the folder's place, a folder that exists but refuses new
  // files, and a path below /dev/null, which cannot be made because /dev/null is no directory.
  const std::vector<Row> rows = {
      {(dir / "a-file").string(), "is not a folder"},
      {"/proc", "is not writable"},  // not even for root
      {"/dev/null/x", "cannot be made"},
  };
  // Shared by the rows: a trace left by one bad run would make the check of that row and of the
  // later ones fail.
  const fs::path trace = dir / "t.jsonl";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dataDir);
    EXPECT_NE(Run("--headless --frames 1 --data-dir " + row.dataDir + " --trace " + trace.string()),
              0);
    const std::string last = LastErrorLine();
    EXPECT_EQ(last.rfind("towline: --data-dir '" + row.dataDir + "' ", 0), 0u) << last;
    EXPECT_NE(last.find(row.reason), std::string::npos) << last;
    // No trace file shows that the run ended before it opened its trace.
    EXPECT_FALSE(fs::exists(trace));
  }
  // Neither "new" nor "folder" exists yet, so the binary has to make the parent as well.
  const fs::path fresh = dir / "new" / "folder";
  EXPECT_EQ(Run("--headless --frames 1 --data-dir " + fresh.string()), 0) << Read("err.txt");
  EXPECT_TRUE(fs::is_directory(fresh));
}

// Each bad script fails the run with its reason, naming the file once.
TEST_F(TowlineBinaryTest, BadScriptsFailWithTheirReason) {
  struct Row {
    std::string script;
    std::string reason;
  };
  // The large numbers are valid JSON and finite doubles, so range checks must catch them: 1e300 is
  // beyond a float (about 3.4e38) and 1e308 is far over 86400 seconds.
  const std::vector<Row> rows = {
      {R"([{"do": "down"}])", "step 0: \"t\" is missing"},
      {R"([{"t": 1, "do": "down"}, {"t": 0.5, "do": "up"}])",
       "step 1: \"t\" comes before the previous step's"},
      {R"([{"t": 0, "do": "down", "x": 1e300}])",
       "step 0: \"x\" and \"y\" must be numbers in the float range"},
      {R"([{"t": 0, "do": "down"}, {"t": 1e308, "do": "up"}])",
       "step 1: \"t\" must be a number of seconds from 0 to 86400"},
      {R"([{"t": 0, "do": "fly"}])", "step 0: unknown action 'fly'"},
      {R"({"t": 0})", "expected an array of steps"},
      {"[", "not valid JSON"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].script);
    const std::string path = (dir / ("bad" + std::to_string(i) + ".json")).string();
    Write("bad" + std::to_string(i) + ".json", rows[i].script);
    EXPECT_NE(Run("--headless --script " + path), 0);
    const std::string last = LastErrorLine();
    // Stricter than the search in the bad runs above: the reason must follow the path directly, so
    // the message has one fixed form.
    EXPECT_EQ(last.rfind("towline: script '" + path + "': " + rows[i].reason, 0), 0u) << last;
    // First and last occurrence are the same only when the path appears once.
    EXPECT_EQ(last.find(path), last.rfind(path)) << "the file is named more than once";
  }
}

// Without a display, or with one SDL can only fake, a run goes headless and
// says so in one line.
TEST_F(TowlineBinaryTest, NoDisplayRunsHeadlessWithOneLine) {
  // A display number that should have no server. The socket check below guards this, since a live
  // server would give the run a real window and no message.
  const std::string dead = ":7391";
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X7391")) << "display " << dead << " is alive";
  const std::string trace = (dir / "t.jsonl").string();
  const std::string line =
      "no display: running headless; --headless silences this, xvfb-run gives a window";
  // The first setting names a display that does not answer; the other two ask SDL for drivers that
  // show nothing on a screen. WAYLAND_DISPLAY is removed in each run, or a Wayland session could
  // still supply a window.
  for (const std::string& env :
       std::vector<std::string>{"DISPLAY=" + dead, "DISPLAY= SDL_VIDEODRIVER=dummy",
                                "DISPLAY= SDL_VIDEODRIVER=offscreen"}) {
    SCOPED_TRACE(env);
    ASSERT_EQ(Run("--scene drive --seconds 2 --trace " + trace, "env -u WAYLAND_DISPLAY " + env), 0)
        << Read("err.txt");
    // (A leak checker may add its report after it.)
    const std::string err = Read("err.txt");
    EXPECT_EQ(err.rfind(line + "\n", 0), 0u) << err;
    // First and last match agree, so the notice is printed once.
    EXPECT_EQ(err.find("no display"), err.rfind("no display")) << err;
    EXPECT_EQ(err.find("towline:"), std::string::npos) << err;
    std::ifstream in(trace);
    std::string first, last;
    std::getline(in, first);
    for (std::string l; std::getline(in, l);) last = l;
    EXPECT_EQ(nlohmann::json::parse(first)["headless"], true);
    EXPECT_EQ(nlohmann::json::parse(last)["reason"], "seconds");
    // Headless time runs at 60 frames a second: 2 s make 120 frames.
    EXPECT_EQ(nlohmann::json::parse(last)["frames"], 120);
  }
  // The same dead display, but headless by request, so there is nothing to announce.
  ASSERT_EQ(Run("--headless --frames 2", "env DISPLAY=" + dead), 0);
  EXPECT_EQ(Read("err.txt").find("no display"), std::string::npos) << "--headless is quiet";
}

// Input applied, not input handed over, is traced: a dense script of taps
// comes out one phase per frame, every down before its up, and the run waits
// for the input it handed over.
TEST_F(TowlineBinaryTest, DenseTapsAreTracedAsTheInputAppliesThem) {
  nlohmann::json steps = nlohmann::json::array();
  constexpr int kTaps = 600;
  // A lift without a press must leave no trace; the check for finger 0 below would catch it.
  steps.push_back({{"t", 0.0}, {"do", "up"}, {"finger", 1}});  // a finger never down
  // Taps 1 ms apart put about 16 into one frame of 1/60 s. All 600 are due within 0.6 s, but their
  // 1200 phases need at least 1200 frames, about 20 s, at one phase per frame.
  for (int i = 0; i < kTaps; ++i) steps.push_back({{"t", 0.001 * i}, {"do", "tap"}});
  Write("dense.json", steps.dump());
  const std::string trace = (dir / "t.jsonl").string();
  ASSERT_EQ(Run("--headless --script " + (dir / "dense.json").string() + " --trace " + trace), 0)
      << Read("err.txt");
  testing::Records all;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) all.push_back(nlohmann::json::parse(line));
  // Below the first possible frame number, so a touch on frame 0 passes the strict comparison.
  std::int64_t lastFrame = -1;
  bool down = false;
  int downs = 0;
  for (const auto& r : all) {
    if (r["ev"] != "touch_down" && r["ev"] != "touch_up") continue;
    ASSERT_EQ(r["finger"], 0) << r.dump();
    EXPECT_EQ(r["space"], "1080x1920");
    EXPECT_GT(r["frame"].get<std::int64_t>(), lastFrame) << "two phases in one frame";
    lastFrame = r["frame"].get<std::int64_t>();
    // A press is allowed only while the finger is up, and a lift only while it is down, so the
    // phases must alternate.
    EXPECT_EQ(r["ev"] == "touch_down", !down) << r.dump();
    down = r["ev"] == "touch_down";
    downs += down ? 1 : 0;
  }
  // With the alternation above and the finger up at the end, 600 presses also mean 600 lifts: no
  // tap was lost or merged.
  EXPECT_EQ(downs, kTaps);
  EXPECT_FALSE(down);
  const auto& quit = all.back();
  EXPECT_EQ(quit["reason"], "script");
  // "dropped" is written only when input is left over, so a complete run must not have it.
  EXPECT_FALSE(quit.contains("dropped"));
  // The run goes on for about a second (60 frames) after the last touch before it ends.
  EXPECT_GE(quit["frames"].get<std::int64_t>(), lastFrame + 60);

  // A limit that ends the run early says what it dropped.
  ASSERT_EQ(
      Run("--headless --frames 10 --script " + (dir / "dense.json").string() + " --trace " + trace),
      0);
  std::ifstream again(trace);
  std::string last;
  for (std::string line; std::getline(again, line);) last = line;
  const auto early = nlohmann::json::parse(last);
  EXPECT_EQ(early["reason"], "frames");
  // Ten frames can apply at most ten of the 1200 phases, so well over one per tap must be left.
  EXPECT_GT(early["dropped"].get<int>(), kTaps);
}

// The name and the index must lead to the same scene; the first trace record tells which one was
// loaded. The options are joined with "=" here, the form most other tests do not use.
TEST_F(TowlineBinaryTest, ScenesGoByNameOrIndex) {
  const std::string trace = (dir / "t.jsonl").string();
  for (const std::string& scene :
       std::vector<std::string>{"drive", std::to_string(testing::DriveSceneIndex())}) {
    ASSERT_EQ(Run("--headless --frames=2 --scene=" + scene + " --trace " + trace), 0)
        << Read("err.txt");
    std::ifstream in(trace);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(nlohmann::json::parse(first)["sceneName"], "drive");
  }
}

// Both limits come to 30 frames (0.5 s at 60 a second), so "reason" is what tells which of them
// ended the run.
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
  // "last" still holds the first run's record if the second trace is empty; its reason, "frames",
  // would then fail here.
  EXPECT_EQ(nlohmann::json::parse(last)["reason"], "seconds");
  EXPECT_EQ(nlohmann::json::parse(last)["frames"], 30);
}

}  // namespace
}  // namespace towline::app
