/*
 * Pins down the exact results of the Extansions helpers: number and time text, float comparison,
 * angles and geometry, random picks, ordering and component lookup, plus the log lines of DebugX.
 * Most tests are tables or direct calls on pure functions and use plain TEST. Those that touch the
 * context's random source, objects or log use the fixture, which keeps that context running while
 * the body executes.
 */
#include "game/foundation/Extansions.h"

#include <climits>
#include <string>
#include <vector>

#include "game/foundation/DebugX.h"
#include "game/foundation/Interval.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using engine::Vector3;

class ExtansionsTest : public engine::testing::EngineFixture {
 protected:
  // The helpers draw and log through the running context.
  engine::Context::Running running{ctx};
};

// One table row: an input and its exact expected text, shared by the number and the minutes tests.
struct IntText {
  int value;
  std::string text;
};

TEST(ExtansionsText, ShortNumberName) {
  // Tenths are cut, not rounded, and a zero tenth is dropped: 15999 is 15.999 thousand and reads
  // 15.9K, while 1099 reads 1K. Cutting also keeps 999999 at 999.9K instead of 1000K.
  const std::vector<IntText> cases = {
      {0, "0"},
      {999, "999"},
      {1000, "1K"},
      {1099, "1K"},
      {1100, "1.1K"},
      {1234, "1.2K"},
      {15999, "15.9K"},
      {999999, "999.9K"},
      {1000000, "1M"},
      {1250000, "1.2M"},
      {999999999, "999.9M"},
      {1000000000, "1B"},
      {INT_MAX, "2.1B"},
      {-1500, "-1.5K"},
      {-999, "-999"},
      // The smallest int keeps its magnitude instead of overflowing.
      {INT_MIN, "-2.1B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Extansions::ToShortNumberName(c.value), c.text) << c.value;
  }
}

TEST(ExtansionsText, MinutesAndSeconds) {
  // Minutes never roll into hours, so 6000 seconds is 100 minutes and the field grows to three
  // digits.
  const std::vector<IntText> cases = {{0, "00:00"},   {65, "01:05"},  {599, "09:59"},
                                      {600, "10:00"}, {754, "12:34"}, {6000, "100:00"},
                                      {9, "00:09"},   {70, "01:10"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Extansions::ToMinutsAndSecondsFormat(c.value), c.text) << c.value;
  }
}

TEST(ExtansionsText, TimeFormat) {
  struct Case {
    int ms;
    std::string format;
    std::string text;
  };
  // The largest unit present in the format takes up all time above it. 3725000 ms is 1 h 2 min 5
  // s; without an hour letter the hour becomes 60 more minutes, giving 62:05. The value 90061001
  // is exactly one day, hour, minute, second and millisecond, so each field must show a 1.
  const std::vector<Case> cases = {
      {65000, "mm:ss", "01:05"},
      {3725000, "hh:mm:ss", "01:02:05"},
      {3725000, "mm:ss", "62:05"},
      {125000, "ss", "125"},
      {65000, "m:ss", "1:05"},
      {360000000, "hh", "100"},  // more digits than letters widen the last
      {90061001, "d.hh:mm:ss.fff", "1.01:01:01.001"},
      {1500, "s.ff", "1.500"},
      {1234, "fff", "1234"},     // seconds roll into milliseconds
      {5000, "plain", "plain"},  // no letters at all: unchanged
      {5000, "as", "a5"},        // a letter in literal text is replaced too
      {0, "mm:ss", "00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Extansions::ToTimeFormat(c.ms, c.format), c.text) << c.ms << " " << c.format;
  }
  EXPECT_EQ(Extansions::ToTimeFormat(65000), "01:05");
  // Every unit rolled into milliseconds at the top of the int range.
  EXPECT_EQ(Extansions::ToTimeFormat(INT_MAX, "f"), std::to_string(INT_MAX));
}

TEST(ExtansionsText, PaddingAndGrouping) {
  // The second argument is a minimum width, filled with zeros on the left. The sign counts as a
  // character and is padded like a digit, so -5 at width 3 becomes 0-5, and 1234 is not cut to
  // width 2.
  EXPECT_EQ(Extansions::ToString(5, 3), "005");
  EXPECT_EQ(Extansions::ToString(-5, 3), "0-5");
  EXPECT_EQ(Extansions::ToString(1234, 2), "1234");
  // Every group of three is followed by a space, the last one too, so callers get a trailing
  // space.
  EXPECT_EQ(Extansions::ToFormatString(1234567), "1 234 567 ");
  EXPECT_EQ(Extansions::ToFormatString(123), "123 ");
  EXPECT_EQ(Extansions::ToFormatString(1234), "1 234 ");
  EXPECT_EQ(Extansions::ToFormatString(0), "0 ");
}

TEST(ExtansionsText, Division) {
  // The second argument works as a power of ten and one decimal is kept, cut rather than rounded:
  // 1234 over 1000 is 1.234 and reads 1.2. A zero decimal is left out, so 50 over 10 reads 5.
  EXPECT_EQ(Extansions::Division(1234, 3), "1.2");
  EXPECT_EQ(Extansions::Division(1234, 1), "123.4");
  EXPECT_EQ(Extansions::Division(50, 1), "5");
  EXPECT_EQ(Extansions::Division(-15, 1), "-1.5");
  // A divisor that would truncate to 0, or pass the int range, is no fault.
  EXPECT_EQ(Extansions::Division(1234, 0), "123.4");
  // Zero and negative powers give the same text as power 1.
  EXPECT_EQ(Extansions::Division(1234, -5), "123.4");
  EXPECT_EQ(Extansions::Division(INT_MAX, 11), "0");
  EXPECT_EQ(Extansions::Division(INT_MAX, 10), "0.2");
}

TEST(ExtansionsText, FloatTextIsShortestAndLocaleFree) {
  // 1.2f is stored as roughly 1.20000005, yet the text must be the shortest one that still names
  // that float.
  EXPECT_EQ(Extansions::FloatText(1.2f), "1.2");
  EXPECT_EQ(Extansions::FloatText(999.9f), "999.9");
  EXPECT_EQ(Extansions::FloatText(3.0f), "3");
  EXPECT_EQ(Extansions::FloatText(0.0f), "0");
  EXPECT_EQ(Extansions::FloatText(0.1f), "0.1");
}

TEST(ExtansionsNumbers, Comparisons) {
  // The default tolerance is one millionth with the limit itself included, so 0.000001 counts as
  // zero and 0.0000011 does not.
  EXPECT_TRUE(Extansions::IsEqZero(0.000001f));
  EXPECT_FALSE(Extansions::IsEqZero(0.0000011f));
  EXPECT_TRUE(Extansions::IsEqZero(-0.000001f));
  EXPECT_TRUE(Extansions::IsEqFloat(1.0f, 1.0000005f));
  EXPECT_FALSE(Extansions::IsEqFloat(1.0f, 1.01f));
  EXPECT_TRUE(Extansions::IsEqFloat(1.0f, 1.01f, 0.1f));
  EXPECT_TRUE(Extansions::CompareVector3({1, 2, 3}, {1, 2, 3.0000005f}));
  EXPECT_FALSE(Extansions::CompareVector3({1, 2, 3}, {1, 2.1f, 3}));
  EXPECT_FLOAT_EQ(Extansions::DistanceTo(2, -3), 5);
  EXPECT_FLOAT_EQ(Extansions::ClampMax(5, 3), 3);
  EXPECT_FLOAT_EQ(Extansions::ClampMax(2, 3), 2);
  EXPECT_FLOAT_EQ(Extansions::ClampMin(-1, 0), 0);
  // The three range helpers fit together: 15 lies (15 - 10) / (20 - 10) = 0.5 of the way, and
  // ProjectSize carries that share to the second range, giving 50. An input of 30 has share 2 and
  // lands at 200.
  EXPECT_FLOAT_EQ(Extansions::PercentFromSize(15, 10, 20), 0.5f);
  EXPECT_FLOAT_EQ(Extansions::SizeFromPercent(0.25f, 10, 20), 12.5f);
  EXPECT_FLOAT_EQ(Extansions::ProjectSize(15, 10, 20, 0, 100), 50);
  EXPECT_FLOAT_EQ(Extansions::ProjectSize(30, 10, 20, 0, 100), 200);  // unclamped
}

TEST(ExtansionsGeometry, ClampMagnitude) {
  // A zero vector has no direction to stretch along, so it comes back unchanged even though it is
  // shorter than the minimum of 1.
  EXPECT_EQ(Extansions::ClampMagnitude({0, 0, 0}, 1, 5), Vector3(0, 0, 0));
  EXPECT_TRUE(Extansions::CompareVector3(Extansions::ClampMagnitude({10, 0, 0}, 1, 5), {5, 0, 0}));
  EXPECT_TRUE(
      Extansions::CompareVector3(Extansions::ClampMagnitude({0, 0.5f, 0}, 1, 5), {0, 1, 0}));
  EXPECT_TRUE(Extansions::CompareVector3(Extansions::ClampMagnitude({0, 3, 0}, 1, 5), {0, 3, 0}));
  EXPECT_EQ(Extansions::ClampVector({-1, 5, 0.5f}, {0, 0, 0}, {1, 1, 1}), Vector3(0, 1, 0.5f));
}

TEST(ExtansionsGeometry, AngleWrap) {
  // The range is one turn starting at the left bound, 0 by default, and both ends belong to it. So
  // 720 comes down to 360 and stops there, while -360 goes up to 0.
  EXPECT_EQ(Extansions::ToNormalRotation({-30, 370, 720}), Vector3(330, 10, 360));
  EXPECT_EQ(Extansions::ToNormalRotation({-30, 370, 720}, -180), Vector3(-30, 10, 0));
  struct Case {
    float in, left, out;
  };
  // A left bound of 90 makes the range 90 to 450, which lifts 45 to 405. The 1080.5 row expects
  // 0.5, three turns less.
  const std::vector<Case> cases = {
      {0, 0, 0},     {360, 0, 360}, {-360, 0, 0}, {-720, 0, 0}, {1080.5f, 0, 360.5f - 360 + 0},
      {45, 90, 405}, {-1, 0, 359},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Extansions::ToNormalCoordinates(c.in, c.left), c.out) << c.in;
  }
  // Inputs that would loop for ever when wrapped turn by turn end at once and
  // land in range.
  const float huge = Extansions::ToNormalCoordinates(1e30f);
  EXPECT_GE(huge, 0.0f);
  EXPECT_LE(huge, 360.0f);
  // Infinities and NaN have no angle to wrap and give the left bound, as the 10 in the next line
  // shows.
  EXPECT_EQ(Extansions::ToNormalCoordinates(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(Extansions::ToNormalCoordinates(std::numeric_limits<float>::quiet_NaN(), 10), 10.0f);
  EXPECT_EQ(Extansions::ToNormalCoordinates(-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(ExtansionsGeometry, ProjectionAndPlanes) {
  // The results match the sum of the projected vector's components, not its length: (1, 1, 0)
  // projected on itself gives 1 + 1 = 2, where the length would be about 1.41. A zero direction
  // gives 0.
  EXPECT_FLOAT_EQ(Extansions::ProjectDrag(Vector3(3, 4, 5), Vector3(0, 2, 0)), 4);
  EXPECT_FLOAT_EQ(Extansions::ProjectDrag(Vector3(1, 1, 0), Vector3(1, 1, 0)), 2);
  EXPECT_EQ(Extansions::ProjectDrag(Vector3(1, 1, 1), Vector3(0, 0, 0)), 0);
  EXPECT_FLOAT_EQ(Extansions::ProjectDrag(engine::Vector2(2, 5), engine::Vector2(1, 0)), 2);
  // The result holds the normal followed by the plane's offset, minus the dot product of normal
  // and point: -(1 * 2) = -2.
  EXPECT_EQ(Extansions::coefPloskost({0, 2, 0}, {0, 1, 0}), (std::vector<float>{0, 1, 0, -2}));
  // The normal need not have unit length: (0, 2, 0) still gives 7 - 2 = 5. The next line shows
  // that a point below the plane gets a positive distance too.
  EXPECT_FLOAT_EQ(Extansions::Distance({5, 7, 1}, {0, 2, 0}, {0, 2, 0}), 5);
  EXPECT_FLOAT_EQ(Extansions::Distance({5, -1, 1}, {0, 2, 0}, {0, 1, 0}), 3);
}

TEST(ExtansionsGeometry, Volume) {
  // A unit cube around the origin, outward faces.
  const std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Three indices make a triangle, two triangles a face. The winding matters because triangle
  // volumes are signed, and a flipped face would subtract its share.
  const std::vector<int> t = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
  EXPECT_NEAR(Extansions::Volume(v, t), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Extansions::SignedVolumeOfTriangle({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1.0f / 6);
  EXPECT_EQ(Extansions::Volume(v, {}), 0.0f);
  // There are eight vertices, so index 99 must throw instead of reading past the list.
  EXPECT_THROW(Extansions::Volume(v, {0, 1, 99}), std::out_of_range);
}

TEST_F(ExtansionsTest, RandomPicksStayInBounds) {
  ctx.random().Seed(7);
  const std::vector<int> items = {3, 5, 8};
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 300; ++i) {
    const int pick = Extansions::GetRandom(items);
    const auto at = std::find(items.begin(), items.end(), pick) - items.begin();
    // A value that is not in the list gives position 3; stopping here keeps the next line from
    // indexing past the counters.
    ASSERT_LT(at, 3);
    ++seen[static_cast<std::size_t>(at)];
  }
  // Seeing the first and the last item shows that both ends of the list can be picked.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_THROW(Extansions::GetRandom(std::vector<int>{}), std::out_of_range);
  for (int i = 0; i < 100; ++i) {
    // The second argument is the full size around the centre: x stays within 10 ± 1 and z within
    // -4 ± 2, while a height of 0 fixes y.
    const Vector3 p = Extansions::GetRandomPositionInside({10, 0, -4}, {2, 0, 4});
    EXPECT_GE(p.x, 9);
    EXPECT_LE(p.x, 11);
    EXPECT_EQ(p.y, 0);
    EXPECT_GE(p.z, -6);
    EXPECT_LE(p.z, -2);
  }
}

TEST_F(ExtansionsTest, SameSeedSamePicks) {
  const std::vector<int> items = {1, 2, 3, 4, 5, 6, 7};
  ctx.random().Seed(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Extansions::GetRandom(items));
  ctx.random().Seed(42);
  std::vector<int> second;
  for (int i = 0; i < 20; ++i) second.push_back(Extansions::GetRandom(items));
  EXPECT_EQ(first, second);
}

TEST(ExtansionsSequences, NullOrEmptyAndOrderByPart) {
  const std::vector<int>* none = nullptr;
  EXPECT_TRUE(Extansions::IsNullOrEmpty(none));
  const std::vector<int> empty;
  EXPECT_TRUE(Extansions::IsNullOrEmpty(&empty));
  const std::vector<int> one = {1};
  EXPECT_FALSE(Extansions::IsNullOrEmpty(one));

  const auto key = [](float v) { return v; };
  // With part 1 any larger key passes a smaller one, a plain descending order. With part 2 below,
  // 10 passes both others, but 3 stays behind 2 because half of 3 is only 1.5.
  EXPECT_EQ(Extansions::OrderByPart(std::vector<float>{1, 3, 2}, key, 1),
            (std::vector<float>{3, 2, 1}));
  // With part 2 a key moves ahead only past a neighbour at most half its size.
  EXPECT_EQ(Extansions::OrderByPart(std::vector<float>{2, 3, 10}, key, 2),
            (std::vector<float>{10, 2, 3}));
  // A zero key before another is always passed (no division by zero).
  EXPECT_EQ(Extansions::OrderByPart(std::vector<float>{0, 1}, key, 5), (std::vector<float>{1, 0}));
  EXPECT_TRUE(Extansions::OrderByPart(std::vector<float>{}, key, 1).empty());
}

class Probe : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
};

TEST_F(ExtansionsTest, CheckAndAddComponent) {
  auto& object = Make("o");
  Probe& first = Extansions::CheckAndAddComponent<Probe>(object);
  Probe& second = Extansions::CheckAndAddComponent<Probe>(object);
  // The same address and a count of one show that the second call found the component instead of
  // adding another.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(object.GetComponents<Probe>().size(), 1u);
}

TEST_F(ExtansionsTest, ColorMessageLines) {
  struct Case {
    std::optional<engine::Color> color;
    std::string line;
  };
  // Channels are scaled by 255 and cut, so 0.5 becomes 127, or 7F. No colour means mid grey, and
  // alpha is not written: the red row has alpha 0 and looks like any opaque red.
  const std::vector<Case> cases = {
      {std::nullopt, "<color=#7F7F7F>x</color>"},
      {engine::Color(0, 1, 1, 1), "<color=#00FFFF>x</color>"},
      {engine::Color(1, 0, 0, 0), "<color=#FF0000>x</color>"},
      {engine::Color(1, 0.92156863f, 0.015686275f, 1), "<color=#FFEB04>x</color>"},
      {engine::Color(2, -1, 0.5f, 1), "<color=#FF007F>x</color>"},  // clamped
  };
  for (const auto& c : cases) {
    // Empties the capture so that the single line counted below belongs to this row.
    ctx.log().ClearCaptured();
    DebugX::ColorMessage("x", c.color);
    ASSERT_EQ(ctx.log().Captured().size(), 1u);
    EXPECT_EQ(ctx.log().Captured()[0].message, c.line);
    EXPECT_EQ(ctx.log().Captured()[0].level, engine::LogLevel::Info);
  }
}

}  // namespace
}  // namespace towline
