/*
 * Drives a SplineFollower along a straight 20 m road and checks where the car stands, which events
 * fire and which spline it is on. Sixty frames make one second, so an expected distance is speed x
 * frames / 60. Where a SplineConnection joins control points of several splines, the follower asks
 * its connectionSelector which point to go on from; IndexSelector gives the tests a fixed answer.
 * The parameterised fixtures reuse the same road and car.
 */
#include <algorithm>

#include "engine/spline/SplineFollower.h"
#include "tests/engine/spline/SplineFixture.h"

namespace engine {
namespace {

// Picks the connected point at a fixed index, clamped to the list.
class IndexSelector : public ConnectedControlPointsSelector {
 public:
  using ConnectedControlPointsSelector::ConnectedControlPointsSelector;
  // An index outside the list is pulled to its nearest end: with three points, -1 picks 0 and 7
  // picks 2. The empty list returns early because std::clamp must not be given an upper bound
  // below its lower one.
  SplineControlPoint* SelectConnectedControlPoint(SplineFollower&, SplineConnection& connection,
                                                  SplineControlPoint&) override {
    ++asked;
    const auto points = connection.Points();
    if (points.empty()) return nullptr;
    const int last = static_cast<int>(points.size()) - 1;
    return points[static_cast<std::size_t>(std::clamp(index, 0, last))];
  }
  int index = 0;
  // Counts the calls, so a test can show that crossing a connection once asks once.
  int asked = 0;
};

class FollowerTest : public testing::SplineFixture {
 protected:
  // Members are initialised in the order they are declared, and follower is added to car, so car
  // has to stay declared before it.
  FollowerTest()
      : road(MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 0, 20)})),
        car(Make("car")),
        follower(car.AddComponent<SplineFollower>()) {
    // Absolute mode makes positions and speeds metres and metres per second; tests that want
    // shares switch back.
    follower.positionMode = FollowerPositionMode::Absolute;
    follower.SetSpline(&road);
  }
  Spline& road;
  GameObject& car;
  SplineFollower& follower;
};

TEST_F(FollowerTest, MovesAtItsSpeedAndFacesAlongTheSpline) {
  follower.speed = 5.0f;
  Frames(60);
  EXPECT_NEAR(follower.AbsolutePosition(), 5.0f, 1e-3f);
  // The same place as a share of the length: 5 / 20 = 0.25.
  EXPECT_NEAR(follower.RelativePosition(), 0.25f, 1e-4f);
  EXPECT_LT(Gap(car.transform().position(), Vector3(0, 0, 5)), 1e-3f);
  EXPECT_LT(Gap(car.transform().forward(), Vector3(0, 0, 1)), 1e-5f);
  // With the time scale at zero frames still run, but the follower must not move.
  ctx.time().SetTimeScale(0.0f);
  Frames(30);
  EXPECT_NEAR(follower.AbsolutePosition(), 5.0f, 1e-3f);
}

TEST_F(FollowerTest, RelativeModeCountsShares) {
  follower.positionMode = FollowerPositionMode::Relative;
  follower.SetPosition(0.5f);
  // Half of the 20 m road. A second at 0.25 then adds 5 m, which gives 15 m or 0.75.
  EXPECT_FLOAT_EQ(follower.AbsolutePosition(), 10.0f);
  follower.speed = 0.25f;  // of the length per second
  Frames(60);
  EXPECT_NEAR(follower.Position(), 0.75f, 1e-4f);
  EXPECT_NEAR(follower.AbsolutePosition(), 15.0f, 1e-3f);
}

// The position handed to the follower and the one it should read back, in metres.
struct ClampCase {
  bool closed;
  float written;
  float absolute;
};

class FollowerClampTest : public FollowerTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(FollowerClampTest, PositionsOutsideTheSplineClampOrWrap) {
  // Closing adds a leg from z 20 back to z 0, which doubles the length.
  road.closed = GetParam().closed;  // closed: 40 m around
  follower.SetAbsolutePosition(GetParam().written);
  EXPECT_NEAR(follower.AbsolutePosition(), GetParam().absolute, 1e-3f);
}

// Open, -3 and 25 stop at the ends, 0 and 20. Closed, the position wraps around the 40 m: 45 - 40
// = 5 and -5 + 40 = 35.
INSTANTIATE_TEST_SUITE_P(Cases, FollowerClampTest,
                         ::testing::Values(ClampCase{false, -3.0f, 0.0f},
                                           ClampCase{false, 25.0f, 20.0f},
                                           ClampCase{true, 45.0f, 5.0f},
                                           ClampCase{true, -5.0f, 35.0f}));

TEST_F(FollowerTest, StopsAtTheEndAndReportsItOnce) {
  int ends = 0;
  follower.OnEnd.Add([&] { ++ends; });
  // Two seconds at this speed would cover 60 m. The end is reached after about 40 frames, and the
  // remaining ones must not report it again.
  follower.speed = 30.0f;
  Frames(120);
  EXPECT_FLOAT_EQ(follower.AbsolutePosition(), 20.0f);
  EXPECT_TRUE(follower.IsAtEnd());
  EXPECT_EQ(ends, 1);
  // Leaving the end arms the event again: the 10 m ahead take 20 of the next 60 frames, so a
  // second report is due.
  follower.SetAbsolutePosition(10.0f);
  EXPECT_FALSE(follower.IsAtEnd());
  Frames(60);
  EXPECT_EQ(ends, 2);
}

TEST_F(FollowerTest, DisabledFollowerKeepsItsPositionButWritesNothing) {
  follower.speed = 6.0f;
  Frames(30);
  // Thirty frames at 6 m/s have brought the car to 3 m. From here the follower's stored position
  // and the car's transform part ways.
  follower.SetEnabled(false);
  const Vector3 at = car.transform().position();
  Frames(30);
  EXPECT_NEAR(follower.AbsolutePosition(), 3.0f, 1e-3f);
  follower.SetAbsolutePosition(12.0f);
  EXPECT_FLOAT_EQ(follower.AbsolutePosition(), 12.0f);
  EXPECT_EQ(car.transform().position(), at);
  follower.SetEnabled(true);  // placed where it was told
  // No frame runs between enabling and this check, so enabling itself has to place the car.
  EXPECT_LT(Gap(car.transform().position(), Vector3(0, 0, 12)), 1e-4f);
}

TEST_F(FollowerTest, ChangingSplineKeepsThePositionClamped) {
  // Only 4 m long, so the old position of 10 m can't be kept and is clamped to the end. The car is
  // moved there at once, without a frame.
  Spline& shortRoad = MakeSpline({Vector3(5, 0, 0), Vector3(5, 0, 4)});
  follower.SetAbsolutePosition(10.0f);
  follower.SetSpline(&shortRoad);
  EXPECT_FLOAT_EQ(follower.AbsolutePosition(), 4.0f);
  EXPECT_LT(Gap(car.transform().position(), Vector3(5, 0, 4)), 1e-4f);
}

// A fork at the end of the road: the road's last point, a branch to the
// right and a branch to the left, in that order.
struct ForkCase {
  // What IndexSelector is told to pick; it may lie outside the list of three points.
  int index;
  int spline;  // 0 road, 1 right, 2 left
};

class FollowerForkTest : public FollowerTest, public ::testing::WithParamInterface<ForkCase> {};

TEST_P(FollowerForkTest, CrossesAConnectionAsTheSelectorSays) {
  Spline& right = MakeSpline({Vector3(0, 0, 20), Vector3(10, 0, 20)});
  Spline& left = MakeSpline({Vector3(0, 0, 20), Vector3(-10, 0, 20)});
  auto& fork = Make("fork").AddComponent<SplineConnection>();
  // The order of these calls is the order of Points(), which the selector's index and the table of
  // cases count on.
  fork.Add(*road.ControlPoints()[2]);
  fork.Add(*right.ControlPoints()[0]);
  fork.Add(*left.ControlPoints()[0]);
  auto& selector = car.AddComponent<IndexSelector>();
  selector.index = GetParam().index;
  follower.connectionSelector = &selector;
  Spline* switched = nullptr;
  follower.OnSwitchSpline.Add([&](Spline& s) { switched = &s; });
  follower.SetAbsolutePosition(15.0f);
  follower.speed = 10.0f;
  Frames(60);  // 10 m: 5 to the fork, 5 beyond it
  Spline* expected[] = {&road, &right, &left};
  EXPECT_EQ(follower.GetSpline(), expected[GetParam().spline]);
  // The frames after the crossing must not bring the question up again, even when the car stays at
  // the fork.
  EXPECT_EQ(selector.asked, 1);
  // Picking the road's own point means staying on the road, which ends here: the car stops at 20 m
  // and no switch is reported.
  if (GetParam().spline == 0) {
    EXPECT_EQ(switched, nullptr);
    EXPECT_FLOAT_EQ(follower.AbsolutePosition(), 20.0f);
  } else {
    EXPECT_EQ(switched, expected[GetParam().spline]);
    EXPECT_NEAR(follower.AbsolutePosition(), 5.0f, 1e-3f);
    // The 5 m left over after the fork are spent on the branch, along positive x on the right one
    // and negative x on the left one.
    const float side = GetParam().spline == 1 ? 5.0f : -5.0f;
    EXPECT_LT(Gap(car.transform().position(), Vector3(side, 0, 20)), 1e-3f);
  }
}

// Indices -1 and 7 are clamped by the selector to the first and last point, so they end like 0 and
// 2.
INSTANTIATE_TEST_SUITE_P(Indices, FollowerForkTest,
                         ::testing::Values(ForkCase{-1, 0}, ForkCase{0, 0}, ForkCase{1, 1},
                                           ForkCase{2, 2}, ForkCase{7, 2}));

TEST_F(FollowerTest, ConnectionInTheMiddleOfTheRoad) {
  Spline& ramp = MakeSpline({Vector3(0, 0, 10), Vector3(0, 10, 10)});
  auto& junction = Make("junction").AddComponent<SplineConnection>();
  junction.Add(*road.ControlPoints()[1]);
  junction.Add(*ramp.ControlPoints()[0]);
  auto& selector = car.AddComponent<IndexSelector>();
  selector.index = 1;
  follower.connectionSelector = &selector;
  follower.speed = 20.0f;
  // Ten metres lead to the junction at z 10 and the other five go up the ramp, to y 5. A
  // connection at an inner point has to be noticed while driving past, not just at an end.
  Frames(45);  // 15 m
  EXPECT_EQ(follower.GetSpline(), &ramp);
  EXPECT_LT(Gap(car.transform().position(), Vector3(0, 5, 10)), 1e-3f);
}

TEST_F(FollowerTest, DestroyedSplineOrFollowerIsHarmless) {
  follower.speed = 5.0f;
  Frames(5);
  ctx.Destroy(road.gameObject());
  const Vector3 at = car.transform().position();
  const float position = follower.Position();
  Frames(5);
  EXPECT_EQ(follower.GetSpline(), nullptr);
  EXPECT_EQ(follower.Position(), position);  // kept, and nothing moves the car
  EXPECT_EQ(car.transform().position(), at);
  auto& service = ctx.Get<SplineFollowerService>();
  // A follower that has lost its spline still counts; it leaves the service after its own object
  // is destroyed.
  EXPECT_EQ(service.Count(), 1u);
  ctx.Destroy(car);
  Frames(5);
  EXPECT_EQ(service.Count(), 0u);
  EXPECT_FALSE(ctx.log().Contains(LogLevel::Error, ""));
}

}  // namespace
}  // namespace engine
