/*
 * Pins down the numeric behaviour of the float, integer and three-axis intervals: how setters
 * clamp into the limits, how a proportion maps onto the ends, and which ends a random draw can
 * reach. Every test builds its own intervals, so no state passes between tests. The random draws
 * come from generators with fixed seeds, which keeps the sampled checks repeatable.
 */
#include "game/foundation/Interval.h"

#include <climits>
#include <limits>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

TEST(IntervalTest, DefaultsAndConstructorLeavesEndsAlone) {
  const Interval plain;
  EXPECT_EQ(plain.MinValue(), 0.25f);
  EXPECT_EQ(plain.MaxValue(), 0.75f);
  // The constructor stores the limits and the flag but does not stretch the ends to fit: a range
  // of -3 to 3 still starts out as 0.25 to 0.75.
  const Interval limited(-3, 3, false);
  EXPECT_EQ(limited.MinValue(), 0.25f);
  EXPECT_EQ(limited.MaxValue(), 0.75f);
  EXPECT_EQ(limited.minLimit, -3);
  EXPECT_EQ(limited.maxLimit, 3);
  EXPECT_FALSE(limited.canChangeLimit);
}

TEST(IntervalTest, SettersClampIntoLimits) {
  struct Case {
    float in, stored;
  };
  // The default limits act as 0 and 1: 5 is cut to 1, -2 is raised to 0, and a value on a limit
  // passes unchanged.
  const std::vector<Case> cases = {{5, 1}, {-2, 0}, {0.5f, 0.5f}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    Interval i;
    i.SetMinValue(c.in);
    i.SetMaxValue(c.in);
    EXPECT_EQ(i.MinValue(), c.stored) << c.in;
    EXPECT_EQ(i.MaxValue(), c.stored) << c.in;
  }
  Interval crossed;  // no check keeps min below max
  crossed.SetMinValue(0.9f);
  crossed.SetMaxValue(0.1f);
  EXPECT_GT(crossed.MinValue(), crossed.MaxValue());
}

TEST(IntervalTest, ProportionAndContains) {
  const Interval i;
  // The result is min + p * (max - min), here 0.25 + p * 0.5. The proportion is not clamped, so 2
  // gives 1.25, beyond the maximum.
  EXPECT_FLOAT_EQ(i.Proportion(0), 0.25f);
  EXPECT_FLOAT_EQ(i.Proportion(1), 0.75f);
  EXPECT_FLOAT_EQ(i.Proportion(2), 1.25f);
  EXPECT_TRUE(i.Contains(0.75f));
  EXPECT_TRUE(i.Contains(0.25f));
  EXPECT_FALSE(i.Contains(0.2499f));
  EXPECT_FALSE(i.Contains(0.76f));
}

TEST(IntervalTest, RandomValueWithinEnds) {
  engine::Random random(3);
  Interval i(-3, 3);
  // Needs the wider limits given above; under the default ones -2 would be stored as 0.
  i.SetMinValue(-2);
  i.SetMaxValue(2.5f);
  for (int n = 0; n < 500; ++n) {
    const float v = i.RandomValue(random);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2.5f);
  }
}

TEST(IntIntervalTest, SettersTruncateAndRandomExcludesMax) {
  IntInterval i(0, 10);
  i.SetMinValue(2.9f);
  i.SetMaxValue(12);
  EXPECT_EQ(i.minValue, 2);
  EXPECT_EQ(i.MaxValue(), 10.0f);
  IntInterval negative(-10, 10);
  negative.SetMinValue(-2.9f);
  EXPECT_EQ(negative.minValue, -2);  // toward zero
  negative.SetMaxValue(std::numeric_limits<float>::quiet_NaN());
  // Converting NaN to int is undefined in C++, so the setter has to settle on a value beforehand;
  // 0 is expected.
  EXPECT_EQ(negative.maxValue, 0);

  engine::Random random(11);
  const IntInterval unit;
  for (int n = 0; n < 100; ++n) ASSERT_EQ(unit.RandomValue(random), 0);
  IntInterval wide(0, 10);
  wide.minValue = 3;
  wide.maxValue = 6;
  std::vector<int> seen(10, 0);
  for (int n = 0; n < 300; ++n) {
    const int v = wide.RandomValue(random);
    // ASSERT rather than EXPECT, because it leaves the test before an out-of-range v could index
    // seen.
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    ++seen[static_cast<std::size_t>(v)];
  }
  // 3 and 5 are the extreme results when 6 is excluded, so meeting both shows that the whole range
  // is reachable.
  EXPECT_GT(seen[3], 0);
  EXPECT_GT(seen[5], 0);
}

TEST(IntIntervalTest, Proportion) {
  IntInterval i(0, 100);
  i.minValue = 10;
  i.maxValue = 20;
  EXPECT_EQ(i.Proportion(0), 10);
  // 10 + 0.55 * 10 is 15.5, and the fraction is dropped rather than rounded.
  EXPECT_EQ(i.Proportion(0.55f), 15);
  EXPECT_EQ(i.Proportion(2), 30);
  // An infinite proportion saturates instead of overflowing the conversion, and NaN falls back to
  // the minimum.
  EXPECT_EQ(i.Proportion(std::numeric_limits<float>::infinity()), INT_MAX);
  EXPECT_EQ(i.Proportion(std::numeric_limits<float>::quiet_NaN()), 10);
}

TEST(Vector3IntervalTest, SpansAndRandom) {
  Vector3Interval v;
  v.minValueX = 0;
  v.maxValueX = 2;
  v.minValueY = -1;
  v.maxValueY = 1;
  v.minValueZ = 5;
  v.maxValueZ = 5;
  EXPECT_EQ(v.SizeVector(), engine::Vector3(2, 2, 0));
  // Half the span on each axis, not the midpoint: y runs from -1 to 1 and gives 1, where the
  // midpoint would be 0.
  EXPECT_EQ(v.AvgVector(), engine::Vector3(1, 1, 0));
  EXPECT_EQ(v.MinValue(), engine::Vector3(0, -1, 5));
  EXPECT_EQ(v.MaxValue(), engine::Vector3(2, 1, 5));
  // Two generators with the same seed: b replays the draws made from a, so the order of the axes
  // can be checked. Z has no width and must come out as 5.
  engine::Random a(5);
  engine::Random b(5);
  const engine::Vector3 r = v.RandomValue(a);
  // Drawn x, then y, then z.
  const float x = b.Range(0.0f, 2.0f);
  const float y = b.Range(-1.0f, 1.0f);
  EXPECT_EQ(r, engine::Vector3(x, y, 5));

  const Vector3Clamped c;
  EXPECT_EQ(c.X(), 0.5f);
  EXPECT_EQ(c.maxValue, engine::Vector3(1, 1, 1));
  const Vector3Interval limited({-1, -1, -1}, {2, 2, 2});
  EXPECT_EQ(limited.minValueX, 0.25f);
  EXPECT_EQ(limited.maxLimit, engine::Vector3(2, 2, 2));
}

}  // namespace
}  // namespace towline
