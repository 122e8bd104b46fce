// Wall-clock time and its one text form.
//
// Points in time are written as ISO 8601 in UTC, cut (floored) to the whole
// second: "2026-12-26T07:52:11Z", whatever the locale. Reading accepts that
// form only (real calendar dates within the clock's range, about the years
// 1678-2261); text that cannot be read stands for the current time. Spans are whole milliseconds.
// The clock's "now" can be replaced in tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Context.h"

namespace engine {

using TimePoint = std::chrono::system_clock::time_point;

std::string FormatUtc(TimePoint time);
std::optional<TimePoint> ParseUtc(std::string_view text);
// b - a in whole milliseconds (truncated toward zero).
std::int64_t MillisecondsBetween(TimePoint a, TimePoint b);
// `time` plus `milliseconds`, first rounded half to even to a whole number.
TimePoint AddMilliseconds(TimePoint time, double milliseconds);

class Clock : public Service {
 public:
  explicit Clock(Context& context);

  TimePoint Now() const;
  // Replaces "now" (tests); an empty function restores the system clock.
  void SetSource(std::function<TimePoint()> source);
  void SetFixed(TimePoint time);

  std::string NowText() const { return FormatUtc(Now()); }
  // The time the text stands for, or now when it cannot be read.
  TimePoint Parse(std::string_view text) const;

 private:
  std::function<TimePoint()> source_;
};

}  // namespace engine
