/*
 * Checks that analytics events, keyed or sent at once, end up in an in-memory list and, once a
 * folder is set, as JSON lines in analytics.jsonl. The fixture gives each test a temporary folder,
 * but Analytics learns of it through SetDirectory, which a test calls before it sends events.
 * Tests then compare Sent() and Count() with what Lines() parses back from disk. The last test
 * drives ProgressManager, whose stage reports land in the same file.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/services/Analytics.h"
#include "engine/services/Progress.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class AnalyticsTest : public testing::EngineFixture {
 protected:
  AnalyticsTest() : analytics(ctx.Get<Analytics>()) {
    // The process id and the test name together keep parallel runs, and tests within one process,
    // out of each other's folders.
    dir = std::filesystem::temp_directory_path() /
          ("towline_analytics_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~AnalyticsTest() override { std::filesystem::remove_all(dir); }
  // Reads the file while Analytics is still alive, so an event must already be written out when
  // this is called. With no file the result is empty, and a line that is not JSON throws.
  std::vector<nlohmann::json> Lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  Analytics& analytics;
  std::filesystem::path dir;
};

TEST_F(AnalyticsTest, KeyedEventIsSentWhenClosedAndWrittenAsAJsonLine) {
  analytics.SetDirectory(dir.string());
  Frames(4);
  AnalyticsEvent e;
  e.SetName("crash");
  e.SetIntParameter(0, 3);
  e.SetIntParameter(2, 40);  // position 1 left unset
  e.SetStringParameter(0, "side");
  e.SetStringParameter(1, std::nullopt);
  const int key = analytics.AddKeyedEvent(e);
  EXPECT_TRUE(analytics.Sent().empty());
  EXPECT_EQ(analytics.OpenKeyCount(), 1u);
  EXPECT_TRUE(analytics.CloseKeyedEvent(key));
  EXPECT_EQ(analytics.OpenKeyCount(), 0u);
  ASSERT_EQ(analytics.Sent().size(), 1u);
  EXPECT_EQ(analytics.Sent()[0].frame, 4);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "crash");
  EXPECT_EQ(lines[0]["frame"], 4);
  // The unset position 1 is written as null so that 40 keeps index 2; a null text does the same in
  // the strings array.
  EXPECT_EQ(lines[0]["ints"], nlohmann::json::parse("[3, null, 40]"));
  EXPECT_EQ(lines[0]["strings"], nlohmann::json::parse(R"(["side", null])"));
}

TEST_F(AnalyticsTest, ClosingAKeyTwiceOrAnUnknownKeyWarns) {
  const int a = analytics.AddKeyedEvent(AnalyticsEvent("a"));
  const int b = analytics.AddKeyedEvent(AnalyticsEvent("b"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(analytics.CloseKeyedEvent(b));
  EXPECT_FALSE(analytics.CloseKeyedEvent(b));
  EXPECT_FALSE(analytics.CloseKeyedEvent(999));
  // The two warnings come from the second close of b and from the unknown 999. Key a is still
  // open, so its event does not count as sent.
  EXPECT_EQ(ctx.log().Count("no open event"), 2);
  EXPECT_EQ(analytics.Count("b"), 1);
  EXPECT_EQ(analytics.Count("a"), 0);
}

TEST_F(AnalyticsTest, MissingFolderIsMadeOnTheFirstEvent) {
  analytics.SetDirectory((dir / "nested" / "deeper").string());
  analytics.SendEvent(AnalyticsEvent("first"));
  EXPECT_TRUE(std::filesystem::exists(dir / "nested" / "deeper" / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, WithoutAFolderEventsStayInMemory) {
  analytics.SendEvent(AnalyticsEvent("level_end"));
  EXPECT_EQ(analytics.Count("level_end"), 1);
  EXPECT_TRUE(analytics.filePath().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
}

TEST_F(AnalyticsTest, StagesMoveTheStoredLevelAndAreReported) {
  analytics.SetDirectory(dir.string());
  auto& progress = ctx.Get<ProgressManager>();
  EXPECT_EQ(progress.CurrentLevel(), 0);
  progress.OverrideCurrentLevel(4);
  progress.StartStage(-1);
  progress.CompleteStage(1, 250, -1);
  // Completing level 4 moves the stored level to 5, while the report below keeps 4, the level that
  // was played.
  EXPECT_EQ(progress.CurrentLevel(), 5);
  progress.StartStage();
  progress.FailStage(120);
  EXPECT_EQ(progress.CurrentLevel(), 5);
  EXPECT_FALSE(ctx.log().Contains(LogLevel::Warning, "progress"));
  // No stage is running here, so the call warns, yet it still adds a report: start, complete,
  // start, fail, fail makes five.
  progress.FailStage(1);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "no stage started"));
  ASSERT_EQ(progress.Reports().size(), 5u);
  EXPECT_EQ(progress.Reports()[1].event, StageEvent::Complete);
  EXPECT_EQ(progress.Reports()[1].level, 4);
  EXPECT_EQ(progress.Reports()[1].score, 250);
  EXPECT_EQ(progress.Reports()[3].event, StageEvent::Fail);
  EXPECT_EQ(progress.Reports()[3].score, 120);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1]["name"], "stage_complete");
  EXPECT_EQ(lines[1]["levelSize"], 1);
  EXPECT_EQ(lines[3]["name"], "stage_fail");
  EXPECT_EQ(lines[3]["stage"], -1);
}

}  // namespace
}  // namespace engine
