// The drive over frames: the disallow routine and its cancelling allow, the
// fly-back, the per-level reset, the joint limits, super speed and the
// junction selector.
#include "engine/tween/TweenManager.h"
#include "game/truck/WaySelectModule.h"
#include "tests/game/truck/DriveTest.h"

namespace towline {
namespace {

// These tests call the drive directly, advance frames, and read back the follower, the drive's
// flags and the log that the base class fills from its events. A disallow takes effect in a later
// frame, and speed changes and fly-backs run as tweens. Most tests therefore start one of these
// and make another call before it has finished, to pin down which of the two wins. The base sets a
// top speed of 10 and a fly-back of 20 m over 0.5 s.
class DriveEdgeTest : public testing::DriveTestBase {};

// The two directions differ: a disallow needs frames to reach the follower, while an allow enables
// it within the call.
TEST_F(DriveEdgeTest, DisallowFreezesTheFollowerOneFrameLater) {
  drive().DisallowMove();
  EXPECT_TRUE(follower->enabled());
  Frames(2);
  EXPECT_FALSE(follower->enabled());
  EXPECT_FALSE(drive().IsAllowMove());
  drive().AllowMove();
  EXPECT_TRUE(follower->enabled());
}

// A disallow followed by an allow before its routine ran used to leave the
// follower disabled for the rest of the level.
TEST_F(DriveEdgeTest, AllowBeforeTheDisallowRoutineRanKeepsTheTruckAllowed) {
  drive().StartMove();
  drive().DisallowMove();
  drive().AllowMove();
  // Several frames are run so that a disallow routine that had survived the allow would have had
  // time to disable the follower.
  Frames(5);
  EXPECT_TRUE(follower->enabled());
  EXPECT_TRUE(drive().IsAllowMove());
  // A later disallow still works.
  drive().DisallowMove();
  Frames(2);
  EXPECT_FALSE(follower->enabled());
}

// A disallow made in flight is held back, since the follower must stay enabled to be carried. The
// end of the flight allows movement, and the held disallow follows within two frames.
TEST_F(DriveEdgeTest, DisallowDuringFlyBackEndsDisallowedAfterIt) {
  follower->SetAbsolutePosition(100.0f);
  bool ended = false;
  drive().FlyAway([&] { ended = true; });
  drive().DisallowMove();
  // 0.3 s is still inside the 0.5 s flight.
  host.RunSeconds(0.3);
  EXPECT_TRUE(follower->enabled());
  ASSERT_TRUE(host.RunUntil([&] { return ended; }, 120));
  EXPECT_TRUE(drive().IsAllowMove());  // the fly-back's end allows first
  Frames(2);
  EXPECT_FALSE(follower->enabled());
  EXPECT_FALSE(drive().IsAllowMove());
}

TEST_F(DriveEdgeTest, FlyBackRunsBackByItsLengthThenAHeldFingerDrivesOn) {
  follower->SetAbsolutePosition(100.0f);
  // Stands for the finger that stays down through the whole flight.
  drive().StartMove();
  bool ended = false;
  drive().FlyAway([&] {
    // Movement is allowed again (the held finger drives on) before the caller's end.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(log.end() - 2, log.end())),
              (std::vector<std::string>{"start", "flyEnd"}));
    // Set last: a failed ASSERT_GE returns from this lambda alone, so the flag stays false and the
    // wait below fails the test.
    ended = true;
  });
  EXPECT_TRUE(drive().IsFlyAway());
  ASSERT_TRUE(host.RunUntil([&] { return ended; }, 120));
  // 100 less the fly-back length of 20.
  EXPECT_NEAR(follower->AbsolutePosition(), 80.0f, 1e-3f);
  EXPECT_TRUE(drive().IsMove());
  EXPECT_FALSE(drive().IsFlyAway());
  EXPECT_FLOAT_EQ(drive().SpeedTarget(), kMaxSpeed);
}

// From 5 a full fly-back would end at -15. No move was started before it, so the truck stands
// still afterwards.
TEST_F(DriveEdgeTest, FlyBackNearTheStartStopsAtZero) {
  follower->SetAbsolutePosition(5.0f);
  bool ended = false;
  float lowest = 1e9f;
  drive().FlyAway([&] { ended = true; });
  ASSERT_TRUE(host.RunUntil(
      [&] {
        // The wait condition doubles as a sampler, which catches a dip below zero that the final
        // position would not show.
        lowest = std::min(lowest, follower->AbsolutePosition());
        return ended;
      },
      120));
  EXPECT_EQ(lowest, 0.0f);
  EXPECT_EQ(follower->AbsolutePosition(), 0.0f);
  EXPECT_FALSE(drive().IsMove());
}

// Unlike a held finger, auto drive does not resume on a plain AllowMove after ForceStop. The end
// of a fly-back does resume it, still in auto mode.
TEST_F(DriveEdgeTest, AfterForcedStopInAutoDriveOnlyFlyBackEndOrContinueMoves) {
  follower->SetAbsolutePosition(100.0f);
  drive().StartAutoMove();
  drive().ForceStop();
  drive().AllowMove();
  EXPECT_FALSE(drive().IsMove());
  bool ended = false;
  drive().FlyAway([&] { ended = true; });
  ASSERT_TRUE(host.RunUntil([&] { return ended; }, 120));
  EXPECT_TRUE(drive().IsMove());
  EXPECT_TRUE(drive().IsAutoMove());
}

// Init used to leave a running speed tween or fly-back writing into the new
// level.
TEST_F(DriveEdgeTest, InitStopsTheOldLevelsTweens) {
  follower->SetAbsolutePosition(100.0f);
  drive().StartMove();
  Frames(10);
  drive().StopMove(false);
  // No frame runs between StopMove and Init, so the change of speed is still under way when the
  // level is reset.
  drive().Init(*holder, road);
  Frames(10);
  EXPECT_EQ(drive().Speed(), 0.0f);
  EXPECT_EQ(follower->AbsolutePosition(), 0.0f);

  follower->SetAbsolutePosition(150.0f);
  bool ended = false;
  drive().FlyAway([&] { ended = true; });
  Frames(3);
  log.clear();
  drive().Init(*holder, road);
  // Placed by hand after Init, so that a leftover fly-back would show by pulling the truck off 40.
  follower->SetAbsolutePosition(40.0f);
  Frames(60);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(drive().IsFlyAway());
  EXPECT_NEAR(follower->AbsolutePosition(), 40.0f, 1e-4f);
  // Init closes the broken-off flight for the event's listeners, once, but does not call the end
  // passed to FlyAway.
  EXPECT_EQ(std::count(log.begin(), log.end(), "flyEnd"), 1);
}

TEST_F(DriveEdgeTest, InitCancelsAPendingDisallow) {
  drive().DisallowMove();
  drive().Init(*holder, road);
  Frames(3);
  EXPECT_TRUE(follower->enabled());
  EXPECT_TRUE(drive().IsAllowMove());
}

// Speed and movement are separate: the tween climbs to 10 while the disabled follower stays at 0,
// and the allow lets the truck go.
TEST_F(DriveEdgeTest, StartMoveAfterDisallowTweensButMovesOnlyOnceAllowed) {
  drive().DisallowMove();
  Frames(2);
  drive().StartMove();
  host.RunSeconds(1.1);
  EXPECT_NEAR(drive().Speed(), kMaxSpeed, 1e-4f);
  EXPECT_EQ(follower->AbsolutePosition(), 0.0f);
  drive().AllowMove();
  Frames(5);
  EXPECT_GT(follower->AbsolutePosition(), 0.0f);
}

// The target is fixed when a move starts, so it stays 10 during the current drive. Init keeps the
// multiplier, and the next start aims for 20.
TEST_F(DriveEdgeTest, SpeedZoneMultiplierAppliesFromTheNextStartAndAcrossLevels) {
  drive().StartMove();
  Frames(5);
  drive().SetMaxSpeedMultiplicator(2.0f);
  EXPECT_FLOAT_EQ(drive().SpeedTarget(), kMaxSpeed);
  drive().StopMove(false);
  drive().Init(*holder, road);
  drive().StartMove();
  EXPECT_FLOAT_EQ(drive().SpeedTarget(), 2.0f * kMaxSpeed);
}

TEST_F(DriveEdgeTest, JointSwingsUpToJointMaxSpeedAndLocksAbove) {
  struct Row {
    float speed;
    float low, high;
  };
  // The rows share one drive, so order matters: 5 is the last speed that still swings, 5.01 locks
  // the joint, and 0 shows that it opens again.
  for (const Row& r :
       {Row{5.0f, -15.0f, 15.0f}, Row{5.01f, 0.0f, 0.0f}, Row{0.0f, -15.0f, 15.0f}}) {
    SCOPED_TRACE(r.speed);
    // A marker value: the limit must be changed without resetting the other settings stored beside
    // it.
    joint->lowAngularXLimit.bounciness = 0.25f;
    drive().SetMaxSpeed(r.speed);
    drive().StartMove();
    host.RunSeconds(1.2);
    Frames(1);
    EXPECT_FLOAT_EQ(drive().Speed(), r.speed);
    EXPECT_FLOAT_EQ(joint->lowAngularXLimit.limit, r.low);
    EXPECT_FLOAT_EQ(joint->highAngularXLimit.limit, r.high);
    EXPECT_FLOAT_EQ(joint->lowAngularXLimit.bounciness, 0.25f);
    drive().StopMove(false);
    host.RunSeconds(0.2);
  }
}

// With the multiplier the truck reaches 15 and crosses the base of 10 once on the way up and once
// on the way down.
TEST_F(DriveEdgeTest, SuperSpeedIsReportedOnChangeAgainstTheBaseTopSpeed) {
  drive().SetMaxSpeedMultiplicator(1.5f);
  drive().StartMove();
  host.RunSeconds(1.2);
  drive().StopMove(false);
  host.RunSeconds(0.2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "super"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "notSuper"), 1);

  log.clear();
  // 1.5 times 0 is still 0, and a speed equal to the base does not count as super.
  drive().SetMaxSpeed(0.0f);
  drive().StartMove();
  host.RunSeconds(0.5);
  EXPECT_EQ(std::count(log.begin(), log.end(), "super"), 0);
}

// ForceStop does not forget the finger, so AllowMove restarts the truck without a frame passing.
// After StopMove the same two calls leave it standing.
TEST_F(DriveEdgeTest, FingerHeldDuringAllowDrivesOnAtOnce) {
  drive().StartMove();
  drive().ForceStop();
  drive().AllowMove();
  EXPECT_TRUE(drive().IsMove());
  drive().StopMove(false);
  drive().ForceStop();
  drive().AllowMove();
  EXPECT_FALSE(drive().IsMove());
}

// The truck at z 100 is nearest to the side road's point at z 100, which is 50 m along its 200 m,
// hence a TF of 0.25. With false the distance of 50 is carried over to the road as it is.
TEST_F(DriveEdgeTest, SetSplineFindsTheNearestPointOrKeepsThePosition) {
  engine::GameObject& other = Make("other");
  auto& side = other.AddComponent<engine::Spline>();
  side.interpolation = engine::SplineType::Linear;
  side.Add(engine::Vector3(3.0f, 0.0f, 50.0f));
  side.Add(engine::Vector3(3.0f, 0.0f, 250.0f));
  follower->SetAbsolutePosition(100.0f);
  drive().SetSpline(&side, true);
  EXPECT_EQ(follower->GetSpline(), &side);
  EXPECT_NEAR(follower->AbsolutePosition(), 50.0f, 1e-3f);
  EXPECT_NEAR(drive().TF(), 0.25f, 1e-4f);
  drive().SetSpline(road, false);
  EXPECT_EQ(follower->GetSpline(), road);
  EXPECT_NEAR(follower->AbsolutePosition(), 50.0f, 1e-3f);
}

// The index follows the order in which points were added to the connection. With three points, -3
// falls back to the first and 7 to the last.
TEST_F(DriveEdgeTest, WaySelectorClampsItsIndex) {
  engine::GameObject& junction = Make("junction");
  auto& connection = junction.AddComponent<engine::SplineConnection>();
  engine::GameObject& other = Make("other");
  auto& otherSpline = other.AddComponent<engine::Spline>();
  engine::SplineControlPoint& p0 = *road->ControlPoints()[1];
  engine::SplineControlPoint& p1 = otherSpline.Add(engine::Vector3(0.0f, 0.0f, 300.0f));
  engine::SplineControlPoint& p2 = otherSpline.Add(engine::Vector3(0.0f, 0.0f, 400.0f));
  connection.Add(p0);
  connection.Add(p1);
  connection.Add(p2);
  auto& selector = follower->gameObject().AddComponent<WaySelectModule>();
  for (const auto& [index, expected] : std::vector<std::pair<int, engine::SplineControlPoint*>>{
           {-3, &p0}, {0, &p0}, {1, &p1}, {2, &p2}, {7, &p2}}) {
    selector.SetWayIndex(index);
    EXPECT_EQ(selector.SelectConnectedControlPoint(*follower, connection, p0), expected) << index;
  }
}

}  // namespace
}  // namespace towline
