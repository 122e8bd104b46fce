// The towline binary playing itself on the game scene: runs of 20 levels in
// both styles keep the trace's invariants and log no unexpected warning or
// error; equal runs give equal bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "tests/apps/BinaryRun.h"
#include "tests/apps/towline/RunHelpers.h"
#include "tests/apps/towline/TraceInvariants.h"

namespace towline::app {
namespace {

using testing::Records;

// Error lines the game writes by design on every run of the default data.
const std::vector<std::string> kExpectedLog = {
    "Initialize shop base", "GenerationInterval: ",   "GenerationDuration: ",
    "PlayAnimation ",       "onApplyYardstickReward", "onDenyYardstickReward",
};

// Puts the records back into lines of text, so that a failed check can show the whole trace it was
// about.
std::string Fixture(const Records& all) {
  std::string out;
  for (const auto& r : all) out += r.dump() + "\n";
  return out;
}

// ---- the checker itself ----

struct FaultCase {
  const char* name;
  // One JSON record each, in trace order.
  std::vector<const char*> lines;
  const char* fault;  // a part of the one fault expected; empty: none
};

// Each faulty trace breaks one rule and must yield exactly one fault, so a checker that reports
// follow-on faults fails here too.
TEST(TraceInvariantsTest, FindsEachFaultOnce) {
  // The clean trace opens its money with delta 50 and total 150, so the first total is accepted as
  // it stands, and later ones must add up: 150 - 150 = 0 is still allowed. In the faulty one 10 +
  // 5 gives 15, not 16. The case with two levels hooks one car in each; its count of 2 would
  // follow from 1, but a level start sets the expected stack back to 0. The clean trace may also
  // end on a load that has not started.
  const FaultCase cases[] = {
      {"clean",
       {R"({"frame":1,"ev":"level_load"})", R"({"frame":2,"ev":"level_start"})",
        R"({"frame":3,"ev":"car_hooked","count":1})", R"({"frame":4,"ev":"car_lost","count":0})",
        R"({"frame":5,"ev":"car_hooked","count":1})",
        R"({"frame":6,"ev":"money","delta":50,"total":150})",
        R"({"frame":7,"ev":"ad_request","placement":"p"})",
        R"({"frame":8,"ev":"ad_result","placement":"p"})",
        R"({"frame":9,"ev":"money","delta":-150,"total":0})", R"({"frame":10,"ev":"level_end"})",
        R"({"frame":11,"ev":"level_load"})"},
       ""},
      {"load over an open level",
       {R"({"frame":1,"ev":"level_load"})", R"({"frame":2,"ev":"level_start"})",
        R"({"frame":3,"ev":"level_load"})"},
       "before the last ended"},
      {"end without start",
       {R"({"frame":1,"ev":"level_load"})", R"({"frame":2,"ev":"level_end"})"},
       "without a start"},
      {"total off its deltas",
       {R"({"frame":1,"ev":"money","delta":10,"total":10})",
        R"({"frame":2,"ev":"money","delta":5,"total":16})"},
       "the deltas give 15"},
      {"negative wallet",
       {R"({"frame":1,"ev":"money","delta":10,"total":10})",
        R"({"frame":2,"ev":"money","delta":-20,"total":-10})"},
       "below 0"},
      {"count skips",
       {R"({"frame":1,"ev":"level_load"})", R"({"frame":2,"ev":"level_start"})",
        R"({"frame":3,"ev":"car_hooked","count":2})"},
       "count 2 after a stack of 0"},
      {"count kept over a level start",
       {R"({"frame":1,"ev":"level_load"})", R"({"frame":2,"ev":"level_start"})",
        R"({"frame":3,"ev":"car_hooked","count":1})", R"({"frame":4,"ev":"level_end"})",
        R"({"frame":5,"ev":"level_load"})", R"({"frame":6,"ev":"level_start"})",
        R"({"frame":7,"ev":"car_hooked","count":2})"},
       "count 2 after a stack of 0"},
      {"ad never answered", {R"({"frame":1,"ev":"ad_request","placement":"p"})"}, "never answered"},
      {"ad answered twice",
       {R"({"frame":1,"ev":"ad_request","placement":"p"})",
        R"({"frame":2,"ev":"ad_result","placement":"p"})",
        R"({"frame":3,"ev":"ad_result","placement":"p"})"},
       "not asked"},
  };
  for (const FaultCase& c : cases) {
    Records all;
    for (const char* line : c.lines) all.push_back(nlohmann::json::parse(line));
    const auto faults = testing::TraceFaults(all);
    // An empty `fault` marks a trace that must pass, and there is no message to compare.
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults[0]);
      continue;
    }
    // Ends the test on any other number, since the next line reads the first fault.
    ASSERT_EQ(faults.size(), 1u) << c.name << "\n" << Fixture(all);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.name << ": " << faults[0];
  }
}

// The info line is left out for its level and the GenerationInterval line because the expected
// list covers it, whatever number follows. The warning and the other error remain, in log order.
TEST(TraceInvariantsTest, UnexpectedLogLines) {
  const std::string log =
      "[info] anything\n[error] GenerationInterval: 60000\n[warning] odd thing\n"
      "[error] broken\n";
  const auto lines = testing::UnexpectedLogLines(log, kExpectedLog);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[warning] odd thing");
  EXPECT_EQ(lines[1], "[error] broken");
}

// ---- runs ----

struct Played {
  // Stays -1 until the run has returned; BinaryRun gives the same value for a program that did not
  // exit by itself.
  int status = -1;
  std::string errors;
  // The raw text is kept beside the parsed records in `all`, because the comparison of equal runs
  // is made on bytes.
  std::string trace;
  std::string summary;
  Records all;
};

// Everything is read into memory before returning, since the scratch folder is deleted with `run`.
// Each call has its own folder and thus its own stored progress, so `tag` has to differ between
// runs alive at the same time.
Played Play(const char* tag, const std::string& options) {
  testing::BinaryRun run(TOWLINE_BINARY, tag);
  const std::string trace = (run.dir / "t.jsonl").string();
  const std::string summary = (run.dir / "s.json").string();
  Played out;
  out.status = run.Run("--headless " + options + " --trace " + trace + " --summary " + summary);
  out.errors = run.Read("err.txt");
  out.trace = run.Read("t.jsonl");
  out.summary = run.Read("s.json");
  out.all = testing::ReadTrace(trace);
  return out;
}

struct Style {
  // Serves as both the scratch folder's tag and the test's name suffix, so it must be usable in
  // both.
  const char* name;
  const char* options;
};

class AutoplayStyleTest : public ::testing::TestWithParam<Style> {};

// Plays one long run and checks it three ways: the trace against its own rules, the log against
// the expected lines, and the summary against the trace.
TEST_P(AutoplayStyleTest, TwentyLevelsKeepTheInvariants) {
  const Played p = Play(GetParam().name, std::string(GetParam().options) + " --levels 20");
  // On failure only the end of the log is shown: from a log of 5000 characters the last 2000, from
  // a shorter one all of it.
  ASSERT_EQ(p.status, 0) << p.errors.substr(p.errors.size() > 2000 ? p.errors.size() - 2000 : 0);
  // Each fault is added as a failure of its own without stopping, so one run shows them all.
  for (const std::string& fault : testing::TraceFaults(p.all)) ADD_FAILURE() << fault;
  for (const std::string& line : testing::UnexpectedLogLines(p.errors, kExpectedLog))
    ADD_FAILURE() << line;
  const nlohmann::json summary = nlohmann::json::parse(p.summary);
  ASSERT_EQ(summary["levels"].size(), 20u);
  EXPECT_EQ(summary["total"]["levels"], 20);
  EXPECT_EQ(testing::Events(p.all, "level_end").size(), 20u);
  // The last record must say that the run ended because its levels were done.
  EXPECT_EQ(p.all.back()["reason"], "levels");
  // Every level was played and paid something; the wallet ends as traced.
  for (const auto& level : summary["levels"]) EXPECT_GT(level["seconds"].get<double>(), 0.0);
  EXPECT_GT(summary["total"]["earned"].get<long long>(), 0);
  const Records money = testing::Events(p.all, "money");
  ASSERT_FALSE(money.empty());
  // The wallet is compared with the total of the last money record, which is why the list is first
  // asserted not to be empty.
  EXPECT_EQ(summary["total"]["wallet"], money.back()["total"]);
}

// The two entries also differ in their ads: the greedy player runs with them skipped, the careful
// one with the option left out.
INSTANTIATE_TEST_SUITE_P(Styles, AutoplayStyleTest,
                         ::testing::Values(Style{"careful", "--autoplay"},
                                           Style{"greedy", "--autoplay greedy --ads skipped"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tags differ so that the second run starts from an empty store and not from the first one's
// progress. Nothing that depends on the folder's path may therefore appear in the trace or the
// summary.
TEST(AutoplayRunTest, EqualRunsGiveEqualBytes) {
  const std::string options = "--autoplay --levels 3 --seed 7";
  const Played a = Play("same_a", options);
  const Played b = Play("same_b", options);
  ASSERT_EQ(a.status, 0) << a.errors;
  ASSERT_EQ(b.status, 0) << b.errors;
  EXPECT_EQ(nlohmann::json::parse(a.summary)["levels"].size(), 3u);
  // Two empty traces would be equal as well, so this has to be checked on its own.
  EXPECT_FALSE(a.trace.empty());
  // Compared inside EXPECT_TRUE so that a difference prints the short message and not both traces.
  EXPECT_TRUE(a.trace == b.trace) << "the traces differ";
  EXPECT_EQ(a.summary, b.summary);
}

// The flow scene's crusher level (a forbidden car, cars of 100 and 250, the
// win wheel) under its settings document: both players pass the forbidden
// car, the greedy one also the car below the level's mean price, and the
// wheel is spun for a video only when videos pay.
TEST(AutoplayRunTest, SettingsDocumentCarsAndVideoPolicy) {
  struct Case {
    const char* tag;
    const char* options;
    std::vector<std::string> hooked;
    bool wheelVideo;
    int levelMoney;
  };
  // The money follows from the cars hooked and the wheel: 100 + 250 = 350 without the video, and
  // five times that, 1750, with it. The greedy player hooks just the car of 250, which the wheel
  // makes 1250.
  const Case cases[] = {
      {"careful_finished", "--autoplay --ads finished", {"Car 100", "Car 250"}, true, 1750},
      {"careful_skipped", "--autoplay --ads skipped", {"Car 100", "Car 250"}, false, 350},
      {"greedy_finished", "--autoplay greedy", {"Car 250"}, true, 1250},
  };
  const std::string settings =
      (engine::DefaultAssetRoot() / "flow" / "crusher-settings.json").string();
  for (const Case& c : cases) {
    const Played p = Play(c.tag, "--scene flow --levels 1 " + std::string(c.options) +
                                     " --remote-settings " + settings);
    // An assertion in the loop ends the test at the first run that fails, so the later cases are
    // then not played.
    ASSERT_EQ(p.status, 0) << c.tag << "\n" << p.errors;
    for (const std::string& fault : testing::TraceFaults(p.all)) ADD_FAILURE() << fault;
    const nlohmann::json level = nlohmann::json::parse(p.summary)["levels"][0];
    EXPECT_EQ(level["sceneName"], "flow-crusher") << c.tag;
    EXPECT_EQ(level["result"], "win") << c.tag;
    std::vector<std::string> hooked;
    for (const auto& r : testing::Events(p.all, "car_hooked")) hooked.push_back(r["car"]);
    // Compares the order as well as the names, so the cars must be hooked in the sequence listed.
    EXPECT_EQ(hooked, c.hooked) << c.tag;
    // Only a request for this placement counts; requests for others leave the answer false.
    bool asked = false;
    for (const auto& r : testing::Events(p.all, "ad_request"))
      asked = asked || r["placement"] == "reward_cash_multiplier";
    EXPECT_EQ(asked, c.wheelVideo) << c.tag;
    EXPECT_EQ(level["levelMoney"], c.levelMoney) << c.tag;
  }
}

// The balance script reads the summary's layout: one row per level of the
// run, the same for every seed of a run that does not depend on its seed.
TEST(AutoplayRunTest, BalanceScriptTabulatesTheSummaries) {
  testing::BinaryRun run(TOWLINE_BINARY, "balance");
  const std::string script =
      (engine::DefaultAssetRoot().parent_path() / "tools" / "balance.sh").string();
  // Output goes to the file names BinaryRun uses, so a failure can show the script's errors.
  const std::string cmd = "bash " + script + " -k 2 -n 2 -j 2 -b " + TOWLINE_BINARY + " >" +
                          (run.dir / "out.txt").string() + " 2>" + (run.dir / "err.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << run.Read("err.txt");
  std::istringstream out(run.Read("out.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // One heading line and a row for each of the two levels.
  ASSERT_EQ(lines.size(), 3u) << run.Read("out.txt");
  // rfind with position 0 matches at the very start only, so this asks whether the heading begins
  // with these words.
  EXPECT_EQ(lines[0].rfind("level scene", 0), 0u) << lines[0];
  for (const int row : {1, 2}) {
    std::istringstream cells(lines[row]);
    std::string level, scene, runs, median, hooked, lost, earned, wins;
    // Cells are split at white space, so a scene name with a space would shift the later ones.
    // `lost` and `earned` are read just to reach `wins`.
    cells >> level >> scene >> runs >> median >> hooked >> lost >> earned >> wins;
    EXPECT_EQ(level, std::to_string(row));
    EXPECT_EQ(scene, row == 1 ? "level_00" : "level_01");
    EXPECT_EQ(runs, "2");
    // The playing time is only held above a floor of 10, so tuning the levels does not break the
    // test, while the cars hooked must match exactly.
    EXPECT_GT(std::stod(median), 10.0);
    EXPECT_EQ(hooked, "3.00");
    EXPECT_EQ(wins, "100%");
  }
}

// The script file is not created here: the clash of options is what must be reported, with exit
// status 2 and the parser's message after the program's name.
TEST(AutoplayRunTest, OptionsThatDoNotGoTogetherEndTheRun) {
  testing::BinaryRun run(TOWLINE_BINARY, "autoplay_options");
  EXPECT_EQ(run.Run("--headless --autoplay --script x.json"), 2);
  EXPECT_EQ(run.LastErrorLine(), "towline: --autoplay and --script exclude each other");
}

}  // namespace
}  // namespace towline::app
