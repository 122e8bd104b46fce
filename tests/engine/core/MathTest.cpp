/*
 * Checks the conventions the maths rests on: when a vector is too short to normalise, how Euler
 * angles turn and read back, how angles wrap, and how random numbers repeat for a seed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

TEST(MathTest, NormalizeOfTinyVectorIsZero) {
  EXPECT_EQ(math::Normalize(Vector3(1e-6f, 0, 0)), Vector3(0.0f));
  // A length of 1e-5 still counts as zero, so the limit itself is included.
  EXPECT_EQ(math::Normalize(Vector3(1e-5f, 0, 0)), Vector3(0.0f));
  EXPECT_EQ(math::Normalize(Vector3(3, 0, 4)), Vector3(0.6f, 0, 0.8f));
}

struct EulerCase {
  Vector3 in;
  Vector3 forward;  // where +Z ends up
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, ConventionAndRoundTrip) {
  const auto& c = GetParam();
  const Quaternion q = math::Euler(c.in);
  const Vector3 f = q * math::Forward();
  EXPECT_NEAR(f.x, c.forward.x, 1e-5f);
  EXPECT_NEAR(f.y, c.forward.y, 1e-5f);
  EXPECT_NEAR(f.z, c.forward.z, 1e-5f);
  const Vector3 back = math::ToEuler(q);
  // Angles read back in the range from 0 up to but not including 360.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(back[i], 0.0f);
    EXPECT_LT(back[i], 360.0f);
  }
  // Compared as rotations and not as angles, since different angles can describe the same
  // rotation, as with a pitch of 90.
  EXPECT_LT(math::Angle(math::Euler(back), q), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerTest,
                         ::testing::Values(EulerCase{{0, 90, 0}, {1, 0, 0}},    // yaw right
                                           EulerCase{{0, -90, 0}, {-1, 0, 0}},  // reads back as 270
                                           EulerCase{{90, 0, 0}, {0, -1, 0}},   // pitch down
                                           EulerCase{{0, 0, 90}, {0, 0, 1}},  // roll keeps forward
                                           EulerCase{{30, 45, 60},
                                                     {0.6123724f, -0.5f, 0.6123724f}}));

TEST(MathTest, Repeat360HandlesNonFinite) {
  EXPECT_EQ(math::Repeat360(-90.0f), 270.0f);
  EXPECT_EQ(math::Repeat360(720.0f), 0.0f);
  EXPECT_EQ(math::Repeat360(INFINITY), 0.0f);
  EXPECT_EQ(math::Repeat360(NAN), 0.0f);
  // Fails if the result is NaN, which does not equal itself.
  EXPECT_EQ(math::Repeat360(1e30f), math::Repeat360(1e30f));
}

TEST(RandomTest, SameSeedSameSequenceAndBounds) {
  Random a(7);
  Random b(7);
  bool hitLow = false;
  for (int i = 0; i < 100000; ++i) {
    EXPECT_EQ(a.Next(), b.Next());
    const int v = a.Range(0, 3);
    ASSERT_GE(v, 0);
    // The integer range leaves out its upper end; the float range below may reach it.
    ASSERT_LT(v, 3);
    const float f = a.Range(2.0f, 2.5f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 2.5f);
    hitLow |= v == 0;
    // Each Range call on a uses up one number, so b skips two to stay in step.
    b.Next();
    b.Next();
  }
  EXPECT_TRUE(hitLow);
  // An empty range gives back its lower end.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(1.0f, 1.0f), 1.0f);
}

TEST(ColorTest, HexOfYellow) { EXPECT_EQ(Color::Yellow().ToHexRGB(), "FFEB04"); }

}  // namespace
}  // namespace engine
