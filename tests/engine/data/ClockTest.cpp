/*
 * Checks the conversion between time points and UTC text, the clock that tests can set, and
 * arithmetic in milliseconds. Where the current time matters, a test fixes it through Clock, so
 * that results can be compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/data/Clock.h"

namespace engine {
namespace {

using namespace std::chrono;

TEST(ClockTest, TextIsIsoUtcCutToTheSecondAndReadsBack) {
  const TimePoint t =
      sys_days(year(2026) / 2 / 28) + hours(23) + minutes(59) + seconds(58) + milliseconds(999);
  EXPECT_EQ(FormatUtc(t), "2026-02-28T23:59:58Z");
  // The 999 milliseconds are lost in the text, so reading it back gives the whole second.
  EXPECT_EQ(*ParseUtc("2026-02-28T23:59:58Z"), floor<seconds>(t));
  // This is 86398.5 seconds before the epoch; cutting toward zero would give 00:00:02.
  EXPECT_EQ(FormatUtc(sys_days(year(1969) / 12 / 31) + milliseconds(1500)), "1969-12-31T00:00:01Z");
  EXPECT_EQ(FormatUtc(sys_days(year(2024) / 2 / 29)), "2024-02-29T00:00:00Z");
  // Before the epoch, cutting goes toward the past.
  EXPECT_EQ(FormatUtc(TimePoint(milliseconds(-1))), "1969-12-31T23:59:59Z");
}

class BadTextTest : public ::testing::TestWithParam<const char*> {};

// ParseUtc reports bad text as an empty optional, while Clock::Parse falls back to the current
// time, fixed here so that it can be compared.
TEST_P(BadTextTest, ReadsAsNow) {
  Context ctx;
  auto& clock = ctx.Get<Clock>();
  const TimePoint now = sys_days(year(2030) / 1 / 1) + hours(12);
  clock.SetFixed(now);
  EXPECT_FALSE(ParseUtc(GetParam()).has_value());
  EXPECT_EQ(clock.Parse(GetParam()), now);
}

// Most are near misses: a day, month, hour, minute or second out of range, a space for the T, no
// Z, an offset, or a sign in the year.
INSTANTIATE_TEST_SUITE_P(Cases, BadTextTest,
                         ::testing::Values("", "garbage", "2026-02-30T00:00:00Z",
                                           "2026-13-01T00:00:00Z", "2026-01-01T24:00:00Z",
                                           "2026-01-01T00:60:00Z", "2026-01-01T00:00:60Z",
                                           "2026-01-01 00:00:00Z", "2026-01-01T00:00:00",
                                           "2026-01-01T00:00:00+01:00", "+026-01-01T00:00:00Z",
                                           "12/26/2026 07:52:11",
                                           // beyond what the clock's ticks hold
                                           "0000-01-01T00:00:00Z", "9999-12-31T23:59:59Z"));

TEST(ClockTest, NowIsReplaceableAndSpansAreMilliseconds) {
  Context ctx;
  auto& clock = ctx.Get<Clock>();
  const TimePoint t = sys_days(year(2026) / 12 / 26);
  clock.SetFixed(t);
  EXPECT_EQ(clock.Now(), t);
  EXPECT_EQ(clock.NowText(), "2026-12-26T00:00:00Z");
  EXPECT_EQ(clock.Parse("2026-12-26T00:00:10Z"), t + seconds(10));
  EXPECT_EQ(MillisecondsBetween(t, t + seconds(90)), 90000);
  // The result is signed: negative when the second point is the earlier one.
  EXPECT_EQ(MillisecondsBetween(t + seconds(1), t), -1000);
  // Points further apart than the ticks span still give their distance.
  const TimePoint early = *ParseUtc("1700-01-01T00:00:00Z");
  const TimePoint late = *ParseUtc("2200-01-01T00:00:00Z");
  // Subtracts whole days, which have room to spare: 500 * 365 + 121 leap days = 182621 days.
  EXPECT_EQ(MillisecondsBetween(early, late),
            duration_cast<milliseconds>(sys_days(year(2200) / 1 / 1) - sys_days(year(1700) / 1 / 1))
                .count());
  EXPECT_EQ(MillisecondsBetween(late, early), -MillisecondsBetween(early, late));
  EXPECT_EQ(AddMilliseconds(t, 2.5), t + milliseconds(2));  // half to even
  // Together with 2.5 giving 2, this rules out both plain truncation and rounding halves up.
  EXPECT_EQ(AddMilliseconds(t, 3.5), t + milliseconds(4));
  EXPECT_EQ(AddMilliseconds(t, 86400000.0), t + hours(24));
  // An empty source brings the system's time back; the 5 seconds allow for the delay between the
  // two reads.
  clock.SetSource({});
  EXPECT_LT(abs(duration_cast<seconds>(clock.Now() - system_clock::now()).count()), 5);
}

}  // namespace
}  // namespace engine
