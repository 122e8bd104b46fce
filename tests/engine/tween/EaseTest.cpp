/*
 * Checks the easing curves as plain functions of a share of time, without an engine context. A
 * hand-kept table of curves drives the checks on the end points and on names turned into curves
 * and back, a parameterised suite compares single points with values worked out by hand, and a
 * sampling helper finds how far a curve strays outside 0 to 1. Each check stands alone, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/Ease.h"

namespace engine {
namespace {

// A curve missing from this table is not tested at its ends or by name, so a new enumerator has to
// be added here as well.
constexpr Ease kAll[] = {Ease::Linear,     Ease::InSine,     Ease::OutSine,    Ease::InOutSine,
                         Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,  Ease::InCubic,
                         Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart,    Ease::OutQuart,
                         Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,   Ease::InOutQuint,
                         Ease::InExpo,     Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
                         Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,     Ease::OutBack,
                         Ease::InOutBack,  Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
                         Ease::InBounce,   Ease::OutBounce,  Ease::InOutBounce};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (Ease e : kAll) {
    SCOPED_TRACE(std::string(EaseName(e)));
    // Equality is exact on purpose. A formula such as 1 - 2^(-10t) gives only about 0.999 at t =
    // 1, so a curve of that kind needs its ends handled apart, or a tween would stop just short of
    // its end value.
    EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);  // clamped
    EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  }
}

struct Known {
  Ease ease;
  float t;
  float value;
};

class EaseKnownValueTest : public ::testing::TestWithParam<Known> {};

TEST_P(EaseKnownValueTest, MatchesTheClosedForm) {
  const Known k = GetParam();
  EXPECT_NEAR(EaseValue(k.ease, k.t), k.value, 1e-5f) << EaseName(k.ease) << " at " << k.t;
}

// Some values by hand: OutSine at 1/3 is sin 30° = 0.5, OutExpo at 0.1 is 1 - 2^-1 = 0.5, OutCirc
// at 0.5 is sqrt(1 - 0.25) = 0.8660254, and OutBounce at 1/2.75 is 7.5625 t² = 1, where the first
// parabola meets the end.
INSTANTIATE_TEST_SUITE_P(
    Values, EaseKnownValueTest,
    ::testing::Values(Known{Ease::Linear, 0.25f, 0.25f}, Known{Ease::OutQuad, 0.5f, 0.75f},
                      Known{Ease::InQuad, 0.5f, 0.25f}, Known{Ease::InOutQuad, 0.25f, 0.125f},
                      Known{Ease::InOutQuad, 0.5f, 0.5f}, Known{Ease::InCubic, 0.5f, 0.125f},
                      Known{Ease::OutCubic, 0.5f, 0.875f}, Known{Ease::InQuart, 0.5f, 0.0625f},
                      Known{Ease::InQuint, 0.5f, 0.03125f}, Known{Ease::OutSine, 1.0f / 3.0f, 0.5f},
                      Known{Ease::InSine, 0.5f, 0.29289322f}, Known{Ease::InOutSine, 0.5f, 0.5f},
                      Known{Ease::OutExpo, 0.1f, 0.5f}, Known{Ease::InExpo, 0.9f, 0.5f},
                      Known{Ease::OutCirc, 0.5f, 0.8660254f},
                      Known{Ease::InCirc, 0.5f, 0.13397460f},
                      Known{Ease::OutBounce, 1.0f / 2.75f, 1.0f},
                      Known{Ease::InOutBounce, 0.5f, 0.5f}, Known{Ease::InOutElastic, 0.5f, 0.5f},
                      Known{Ease::InOutBack, 0.5f, 0.5f}));

// Samples 10001 evenly spaced points, both ends included. The seed of -10 or 10 lies far outside
// the values expected here, so the first sample replaces it.
float Extreme(Ease e, bool highest) {
  float best = highest ? -10.0f : 10.0f;
  for (int i = 0; i <= 10000; ++i) {
    const float v = EaseValue(e, static_cast<float>(i) / 10000.0f);
    best = highest ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

TEST(EaseTest, BackAndElasticOvershoot) {
  // The standard back overshoot of 1.70158 goes about 10 % past the end.
  EXPECT_NEAR(Extreme(Ease::OutBack, true), 1.0998f, 5e-4f);
  // InBack is OutBack turned about the midpoint, 1 - f(1 - t), so a peak of 1.0998 becomes a dip
  // of 1 - 1.0998 = -0.0998.
  EXPECT_NEAR(Extreme(Ease::InBack, false), -0.0998f, 5e-4f);
  EXPECT_GT(Extreme(Ease::OutElastic, true), 1.3f);
  EXPECT_LT(Extreme(Ease::InElastic, false), -0.3f);
  // A larger overshoot goes further.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.6f, 3.0f), EaseValue(Ease::OutBack, 0.6f));
  // The others stay within the ends.
  for (Ease e : {Ease::OutQuad, Ease::InOutCubic, Ease::OutBounce, Ease::InOutExpo}) {
    // No tolerance here: even a rounding error past either end would fail.
    EXPECT_GE(Extreme(e, false), 0.0f);
    EXPECT_LE(Extreme(e, true), 1.0f);
  }
}

TEST(EaseTest, UnknownNameReadsAsDefault) { EXPECT_EQ(EaseFromName("Wobbly"), Ease::OutQuad); }

}  // namespace
}  // namespace engine
