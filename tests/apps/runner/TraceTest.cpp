// Trace lines: frame, time in milliseconds, event name, then the fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apps/runner/Trace.h"

namespace towline::app {
namespace {

TEST(TraceTest, WritesOneObjectPerLineWithFrameTimeAndEventFirst) {
  const auto path = std::filesystem::temp_directory_path() / "towline_trace_test.jsonl";
  {
    // The inner scope ends the trace's life before the file is read back.
    Trace trace;
    ASSERT_TRUE(trace.Open(path.string()));
    trace.Write(3, 0.0501234, "truck", {{"speed", 2.5}, {"isMove", true}});
    trace.Write(4, 0.0666, "quit");
  }
  std::ifstream in(path);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // Time is rounded to three decimals, so 0.0501234 becomes 0.05 and 0.0666 becomes 0.067. The
  // extra fields come out in key order, with isMove ahead of speed although speed was passed
  // first.
  EXPECT_EQ(first, R"({"frame":3,"t":0.05,"ev":"truck","isMove":true,"speed":2.5})");
  EXPECT_EQ(second, R"({"frame":4,"t":0.067,"ev":"quit"})");
  std::filesystem::remove(path);
}

// Writing after a failed Open must be harmless, so a caller need not check before every event.
TEST(TraceTest, AnUnwritablePathIsReportedAndWritesNothing) {
  Trace trace;
  EXPECT_FALSE(trace.Open("/nonexistent-dir/trace.jsonl"));
  trace.Write(1, 0.0, "start");
  EXPECT_FALSE(trace.IsOpen());
}

}  // namespace
}  // namespace towline::app
