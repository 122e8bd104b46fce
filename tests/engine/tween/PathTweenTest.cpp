/*
 * Runs path tweens on a real transform, frame by frame, and compares the position, heading and
 * completion frame with values worked out from the path's length. A path starts at the mover's own
 * position, followed by the given waypoints, so each test places the mover before the first frame
 * runs. The expected frames rest on 60 frames a second. Straight, curved and closed paths are
 * covered, then the turning of the mover along the path, a path held by a component, and a mover
 * destroyed on the way.
 */
#include "engine/tween/PathTween.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class PathTweenTest : public testing::EngineFixture {
 protected:
  // Made by a member initialiser, which works because the base fixture is built before the
  // members. Tests that do not move it count on it starting at the origin.
  Transform& mover = Make("car").transform();
};

TEST_F(PathTweenTest, LinearPathRunsAtConstantSpeedFromThePresentPosition) {
  // (0,0,0) -> (0,0,10) -> (10,0,10): 20 m in 2 s.
  auto t = DOPath(mover, {Vector3(0, 0, 10), Vector3(10, 0, 10)}, 2.0f);
  // The length is asked for after one frame, because the first leg depends on where the mover is
  // when the tween starts.
  Frames(1);
  EXPECT_FLOAT_EQ(t.PathLength(), 20.0f);
  Frames(29);  // 0.5 s: 5 m
  EXPECT_NEAR(glm::length(mover.position() - Vector3(0, 0, 5)), 0.0f, 1e-3f);
  Frames(60);  // 1.5 s: 15 m
  EXPECT_NEAR(glm::length(mover.position() - Vector3(5, 0, 10)), 0.0f, 1e-3f);
  Frames(30);
  EXPECT_EQ(mover.position(), Vector3(10, 0, 10));
}

TEST_F(PathTweenTest, SpeedBasedPathTakesLengthOverSpeed) {
  std::int64_t done = -1;
  // With SetSpeedBased the third argument is a speed: 10 m at 20 m/s is 0.5 s, which is 30 frames.
  DOPath(mover, {Vector3(0, 0, 10)}, 20.0f).SetSpeedBased().OnComplete([&] {
    done = ctx.time().frameCount();
  });
  Frames(60);
  EXPECT_EQ(done, 30);
}

TEST_F(PathTweenTest, CurvedPathPassesThroughTheWaypoints) {
  const std::vector<Vector3> pts = {Vector3(5, 0, 5), Vector3(10, 0, 0), Vector3(15, 0, 5)};
  auto t = DOPath(mover, pts, 1.0f, PathType::CatmullRom, PathMode::Full3D, 20);
  Frames(1);
  // The four points are joined by three equal diagonals of sqrt(50), about 7.07 m, so the straight
  // route is about 21.2 m and a curve through the same points must be longer.
  EXPECT_GT(t.PathLength(), 3.0f * glm::length(Vector3(5, 0, 5)));  // longer than the chords
  // Some share of the path lands on each waypoint.
  for (const Vector3& p : pts) {
    float best = 1e9f;
    // Steps of 1/2000 over a little more than 21 m lie about 1 cm apart if evenly spread, so the
    // nearest sample to a waypoint on the path falls well within 0.02.
    for (int i = 0; i <= 2000; ++i) {
      best = std::min(best, glm::length(t.PathPoint(static_cast<float>(i) / 2000.0f) - p));
    }
    EXPECT_LT(best, 0.02f);
  }
}

TEST_F(PathTweenTest, ClosedPathReturnsToItsStart) {
  mover.SetPosition(Vector3(1, 0, 1));
  // SetOptions(true) closes the path: after the two waypoints a third leg leads back to (1, 0, 1),
  // where the mover was put.
  DOPath(mover, {Vector3(1, 0, 5), Vector3(5, 0, 5)}, 1.0f).SetOptions(true);
  Frames(61);
  EXPECT_NEAR(glm::length(mover.position() - Vector3(1, 0, 1)), 0.0f, 1e-4f);
}

struct LookCase {
  std::string name;
  PathMode mode;
  Vector3 forward;  // the object's axis that should point along the path
  Vector3 path;     // direction of the single segment
  Vector3 expect;   // where `forward` should point afterwards
};

// The fixture already derives from the gtest Test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PathLookTest : public PathTweenTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PathLookTest, FacesAlongThePath) {
  const LookCase c = GetParam();
  DOPath(mover, {c.path * 10.0f}, 1.0f, PathType::Linear, c.mode).SetLookAt(0.05f, c.forward);
  // 20 of 60 frames is a third of the way, so the heading is judged while there is still path
  // ahead.
  Frames(20);
  const Vector3 axis = mover.rotation() * c.forward;
  EXPECT_NEAR(glm::length(axis - c.expect), 0.0f, 1e-3f)
      << axis.x << " " << axis.y << " " << axis.z;
}

// SideView keeps only the part of the direction in the XY plane: a path along (0, 0.71, 0.71)
// loses its z and leaves the object's X axis pointing straight up.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathLookTest,
    ::testing::Values(LookCase{"Full3D", PathMode::Full3D, Vector3(0, 0, 1), Vector3(1, 0, 0),
                               Vector3(1, 0, 0)},
                      LookCase{"Full3DClimb", PathMode::Full3D, Vector3(0, 0, 1),
                               glm::normalize(Vector3(0, 1, 1)), glm::normalize(Vector3(0, 1, 1))},
                      LookCase{"ForwardAxisX", PathMode::Full3D, Vector3(1, 0, 0), Vector3(0, 0, 1),
                               Vector3(0, 0, 1)},
                      // Top-down turns about Y only: a climbing path gives a level heading.
                      LookCase{"TopDown", PathMode::TopDown2D, Vector3(0, 0, 1),
                               glm::normalize(Vector3(1, 1, 0)), Vector3(1, 0, 0)},
                      LookCase{"SideView", PathMode::Sidescroller2D, Vector3(1, 0, 0),
                               glm::normalize(Vector3(0, 1, 1)), Vector3(0, 1, 0)}),
    [](const auto& info) { return info.param.name; });

TEST_F(PathTweenTest, PathComponentIsLocalToItsParent) {
  GameObject& holder = Make("spawner");
  GameObject& pathObject = Make("path", &holder.transform());
  auto& path = pathObject.AddComponent<TweenPath>();
  path.waypoints = {Vector3(0, 0, 10), Vector3(10, 0, 10)};
  path.duration = 10.0f;
  path.isSpeedBased = true;
  // The holder moves after the waypoints were set, so they must be turned into world space when
  // asked for: (10, 0, 10) + (100, 0, 0) = (110, 0, 10).
  holder.transform().SetPosition(Vector3(100, 0, 0));
  EXPECT_EQ(path.WorldWaypoints().back(), Vector3(110, 0, 10));
  // Standing at the holder's position makes the first leg exactly 10 m. From the origin it would
  // be far longer and the tween would not end in frame 120.
  mover.SetPosition(Vector3(100, 0, 0));
  std::int64_t done = -1;
  DOPath(mover, path).OnComplete([&] { done = ctx.time().frameCount(); });
  Frames(150);
  EXPECT_EQ(done, 120);  // 20 m at 10 m/s
  EXPECT_EQ(mover.position(), Vector3(110, 0, 10));
  // Facing along the last leg (+X) with the default forward axis.
  EXPECT_NEAR(glm::length(mover.forward() - Vector3(1, 0, 0)), 0.0f, 1e-3f);
}

TEST_F(PathTweenTest, MoverDestroyedMidPath) {
  auto t = DOPath(mover, {Vector3(0, 0, 10)}, 1.0f).SetLookAt(0.1f);
  Frames(10);
  ctx.Destroy(mover.gameObject());
  // Frames go on after the destroy so that the tween gets the chance to step with its mover gone.
  Frames(10);
  EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace engine
