/*
 * Tests curve evaluation, play-time wrapping and event collection by calling AnimationCurve and
 * AnimationClip directly, so no scene, component or frame step is involved. Two tables of cases
 * feed the parameterised tests, and separate tests cover an empty curve, tangents and a very long
 * step.
 */
#include <string>
#include <vector>

#include "AnimTestSupport.h"

namespace engine {
namespace {

struct CurveCase {
  CurveInterpolation mode;
  float time;
  float value;
};

class CurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveTest, Samples) {
  AnimationCurve c;
  c.interpolation = GetParam().mode;
  // Each key is time, value, incoming tangent, outgoing tangent. The two segments have different
  // slopes, 1 and 4, so a sample taken from the wrong segment shows.
  c.keys = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}, {2.0f, 5.0f, 0.0f, 0.0f}};
  EXPECT_NEAR(c.Evaluate(GetParam().time), GetParam().value, 1e-6f);
}

// Times outside the keys hold the end values: -1 reads 0 and 9 reads 5. Linear at 1.5 is 1 + 0.5 *
// 4 = 3. Smooth with flat tangents at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
INSTANTIATE_TEST_SUITE_P(Keys, CurveTest,
                         ::testing::Values(CurveCase{CurveInterpolation::Linear, -1.0f, 0.0f},
                                           CurveCase{CurveInterpolation::Linear, 0.25f, 0.25f},
                                           CurveCase{CurveInterpolation::Linear, 1.0f, 1.0f},
                                           CurveCase{CurveInterpolation::Linear, 1.5f, 3.0f},
                                           CurveCase{CurveInterpolation::Linear, 9.0f, 5.0f},
                                           CurveCase{CurveInterpolation::Constant, 0.99f, 0.0f},
                                           CurveCase{CurveInterpolation::Constant, 1.5f, 1.0f},
                                           CurveCase{CurveInterpolation::Smooth, 0.5f, 0.5f},
                                           CurveCase{CurveInterpolation::Smooth, 0.25f, 0.15625f}));

TEST(CurveTest, EmptyCurveReadsZeroAndTangentsShapeTheSmoothCurve) {
  AnimationCurve c;
  EXPECT_EQ(c.Evaluate(3.0f), 0.0f);
  c.interpolation = CurveInterpolation::Smooth;
  // With flat tangents this would read 0.216 at 0.3; the two tangents add 0.147 - 0.063 and bring
  // it to 0.3.
  c.keys = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};  // tangent 1 both ends: a line
  EXPECT_NEAR(c.Evaluate(0.3f), 0.3f, 1e-6f);
}

struct WrapCase {
  AnimationWrapMode mode;
  double time;
  float position;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, MapsPlayTimeToClipTime) {
  AnimationClip clip;
  clip.length = 2.0f;
  EXPECT_NEAR(clip.WrapTime(GetParam().time, GetParam().mode), GetParam().position, 1e-6f);
}

// The clip is 2 s long. Loop at exactly 4.0 gives the start, not the end. PingPong at 2.5 is 0.5 s
// into the way back, so 2 - 0.5 = 1.5, and 4.5 is 0.5 s into the next 4 s round trip.
INSTANTIATE_TEST_SUITE_P(Modes, WrapTest,
                         ::testing::Values(WrapCase{AnimationWrapMode::Once, 1.5, 1.5f},
                                           WrapCase{AnimationWrapMode::Once, 3.0, 2.0f},
                                           WrapCase{AnimationWrapMode::ClampForever, 7.0, 2.0f},
                                           WrapCase{AnimationWrapMode::Loop, 2.5, 0.5f},
                                           WrapCase{AnimationWrapMode::Loop, 4.0, 0.0f},
                                           WrapCase{AnimationWrapMode::PingPong, 1.5, 1.5f},
                                           WrapCase{AnimationWrapMode::PingPong, 2.5, 1.5f},
                                           WrapCase{AnimationWrapMode::PingPong, 4.5, 0.5f}));

// 1000 s over a 1 ms loop is a million passes of one event. The cap must hold the list down yet
// still report some hits.
TEST(ClipEvents, LongStepOverAShortLoopIsBounded) {
  AnimationClip clip;
  clip.length = 0.001f;
  clip.wrapMode = AnimationWrapMode::Loop;
  clip.events = {animtest::Event(0.0005f, "tick")};
  const auto hits = clip.EventsBetween(0.0, 1000.0, false, AnimationWrapMode::Loop);
  EXPECT_LE(hits.size(), static_cast<std::size_t>(AnimationClip::kMaxWraps + 1));
  EXPECT_FALSE(hits.empty());
}

}  // namespace
}  // namespace engine
