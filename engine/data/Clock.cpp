/*
 * Turns clock points into a fixed 20-character UTC text and back, and measures and shifts spans in
 * milliseconds. ParseUtc narrows its input in steps (shape, digits, calendar, clock range), each
 * relying on the ones before. A Clock adds one piece of state, the optional source that Now asks
 * on each call. Parse falls back on Now, so a replaced source also decides what unreadable text
 * means.
 */
#include "engine/data/Clock.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace chr = std::chrono;

std::string FormatUtc(TimePoint time) {
  // Flooring, not truncating, keeps times before 1970 right: half a second before the epoch
  // becomes second -1, day -1 and a remainder of 86399 s, written 1969-12-31T23:59:59Z.
  const auto secs = chr::floor<chr::seconds>(time);
  const auto days = chr::floor<chr::days>(secs);
  const chr::year_month_day ymd(days);
  const chr::hh_mm_ss hms(secs - days);
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

namespace {
// Does no bounds check: ParseUtc has already fixed the length at 20. Signs and spaces are refused,
// so "+7" is no number.
bool Digits(std::string_view t, std::size_t at, std::size_t n, int& out) {
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    out = out * 10 + (t[i] - '0');
  }
  return true;
}
}  // namespace

std::optional<TimePoint> ParseUtc(std::string_view t) {
  // YYYY-MM-DDTHH:MM:SSZ
  if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
      t[16] != ':' || t[19] != 'Z') {
    return std::nullopt;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!Digits(t, 0, 4, y) || !Digits(t, 5, 2, mo) || !Digits(t, 8, 2, d) || !Digits(t, 11, 2, h) ||
      !Digits(t, 14, 2, mi) || !Digits(t, 17, 2, s)) {
    return std::nullopt;
  }
  const chr::year_month_day ymd{chr::year(y), chr::month(static_cast<unsigned>(mo)),
                                chr::day(static_cast<unsigned>(d))};
  // ok() refuses dates such as February 30; a leap second written as :60 is refused too.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  // Held in whole seconds, where four-digit years fit, so the range can be tested before the cast
  // to finer ticks.
  const chr::sys_seconds at =
      chr::sys_days(ymd) + chr::hours(h) + chr::minutes(mi) + chr::seconds(s);
  // The clock's ticks cover a few centuries only; beyond them the cast
  // would overflow.
  if (at < chr::ceil<chr::seconds>(TimePoint::min()) ||
      at > chr::floor<chr::seconds>(TimePoint::max())) {
    return std::nullopt;
  }
  return chr::time_point_cast<TimePoint::duration>(at);
}

std::int64_t MillisecondsBetween(TimePoint a, TimePoint b) {
  const auto ticksA = a.time_since_epoch().count();
  const auto ticksB = b.time_since_epoch().count();
  TimePoint::rep ticks = 0;
  // The two ends of the clock's range lie about 583 years apart, twice what a signed 64-bit count
  // of nanoseconds can hold, so the subtraction itself has to be checked.
  if (!__builtin_sub_overflow(ticksB, ticksA, &ticks)) {
    return chr::duration_cast<chr::milliseconds>(TimePoint::duration(ticks)).count();
  }
  // Points further apart than the ticks can span: milliseconds each first.
  return chr::duration_cast<chr::milliseconds>(b.time_since_epoch()).count() -
         chr::duration_cast<chr::milliseconds>(a.time_since_epoch()).count();
}

TimePoint AddMilliseconds(TimePoint time, double milliseconds) {
  // Rounds before the integer cast, which alone would cut the fraction: 2.5 gives 2, 3.5 gives 4.
  const double whole = std::nearbyint(milliseconds);  // the default mode: half to even
  return time + chr::duration_cast<TimePoint::duration>(
                    chr::milliseconds(static_cast<std::int64_t>(whole)));
}

Clock::Clock(Context& /*context*/) {}

TimePoint Clock::Now() const { return source_ ? source_() : chr::system_clock::now(); }

void Clock::SetSource(std::function<TimePoint()> source) { source_ = std::move(source); }

void Clock::SetFixed(TimePoint time) {
  source_ = [time] { return time; };
}

TimePoint Clock::Parse(std::string_view text) const {
  const auto parsed = ParseUtc(text);
  return parsed ? *parsed : Now();
}

}  // namespace engine
