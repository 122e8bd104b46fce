/*
 * Checks Spline against shapes whose answers can be worked out by hand: straight legs, a square
 * and a quarter circle. A percent runs from 0 to 1 and measures length along the curve, and
 * evaluation, distance conversion and the nearest-point search are compared on that scale. The
 * spline caches its curve: a move through a control point shows at once, a move through a
 * transform from the next frame, and the test that rewrites normals calls SetDirty itself. The
 * last test covers how connections appear as junctions.
 */
#include <cmath>

#include "tests/engine/spline/SplineFixture.h"

namespace engine {
namespace {

class SplineTest : public testing::SplineFixture {};

// An L of two straight legs, 20 m long.
const std::vector<Vector3> kL = {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10)};

// What the spline should give at one percent, where 1 stands for the whole length.
struct EvalCase {
  float percent;
  Vector3 position;
  Vector3 direction;
};

class LinearEvaluationTest : public SplineTest, public ::testing::WithParamInterface<EvalCase> {};

TEST_P(LinearEvaluationTest, PositionAndDirectionAtAPercent) {
  Spline& s = MakeSpline(kL);
  const EvalCase c = GetParam();
  EXPECT_FLOAT_EQ(s.Length(), 20.0f);
  EXPECT_LT(Gap(s.EvaluatePosition(c.percent), c.position), 1e-4f);
  EXPECT_LT(Gap(s.EvaluateDirection(c.percent), c.direction), 1e-5f);
  EXPECT_LT(Gap(s.EvaluateUp(c.percent), Vector3(0, 1, 0)), 1e-5f);
}

// On the 20 m L, 0.25 is 5 m along the first leg, and 0.75 is 15 m: the first leg's 10 and then 5
// up the second. Percents outside 0 to 1 give the end points with the direction of their leg.
INSTANTIATE_TEST_SUITE_P(Points, LinearEvaluationTest,
                         ::testing::Values(EvalCase{0.0f, Vector3(0, 0, 0), Vector3(1, 0, 0)},
                                           EvalCase{0.25f, Vector3(5, 0, 0), Vector3(1, 0, 0)},
                                           EvalCase{0.75f, Vector3(10, 0, 5), Vector3(0, 0, 1)},
                                           EvalCase{1.0f, Vector3(10, 0, 10), Vector3(0, 0, 1)},
                                           EvalCase{-1.0f, Vector3(0, 0, 0),
                                                    Vector3(1, 0, 0)},  // clamped
                                           EvalCase{7.0f, Vector3(10, 0, 10), Vector3(0, 0, 1)}));

// A quarter of the unit circle as one Bezier segment (handles 0.5523).
Spline& QuarterCircle(testing::SplineFixture& f, Spline& s) {
  (void)f;
  // The handles are offsets from their own points, not positions, and both run along the circle's
  // tangent. Automatic handles are turned off so that the values set here shape the curve.
  s.interpolation = SplineType::Bezier;
  auto& a = s.Add(Vector3(1, 0, 0));
  auto& b = s.Add(Vector3(0, 0, 1));
  a.autoHandles = false;
  b.autoHandles = false;
  a.handleOut = Vector3(0, 0, 0.5523f);
  b.handleIn = Vector3(0.5523f, 0, 0);
  return s;
}

TEST_F(SplineTest, BezierHandlesShapeTheCurve) {
  Spline& s = QuarterCircle(*this, Make("arc").AddComponent<Spline>());
  // acos(-1) is pi, so this is pi / 2, about 1.571, a quarter of the unit circle's circumference.
  // The Bezier only comes close to a circle, hence the tolerance.
  EXPECT_NEAR(s.Length(), std::acos(-1.0f) / 2.0f, 2e-3f);
  for (int i = 0; i <= 20; ++i) {
    const float p = static_cast<float>(i) / 20.0f;
    // The circle is centred on the origin, so a point's distance from the origin is its radius.
    EXPECT_NEAR(glm::length(s.EvaluatePosition(p)), 1.0f, 5e-4f) << p;
    // The tangent is square to the radius.
    EXPECT_NEAR(glm::dot(s.EvaluateDirection(p), s.EvaluatePosition(p)), 0.0f, 2e-3f) << p;
  }
}

TEST_F(SplineTest, NearestPercentOnAKnownCurve) {
  Spline& s = QuarterCircle(*this, Make("arc").AddComponent<Spline>());
  for (int i = 0; i <= 12; ++i) {
    const float a = (std::acos(-1.0f) / 2.0f) * static_cast<float>(i) / 12.0f;
    const Vector3 on(std::cos(a), 0.0f, std::sin(a));
    Vector3 nearest;
    // The query lies at three times the radius and 2 above. Both offsets are square to the curve
    // at that place, so the nearest point is still the one the query was made from.
    const float p = s.GetNearestPercent(on * 3.0f + Vector3(0, 2, 0), &nearest);
    EXPECT_LT(Gap(nearest, on), 2e-3f) << i;
    // Equal angles on a circle cover equal lengths, so step i of 12 has the percent i / 12.
    EXPECT_NEAR(p, static_cast<float>(i) / 12.0f, 3e-3f) << i;
    EXPECT_LT(Gap(s.EvaluatePosition(p), on), 2e-3f) << i;
  }
  // Beyond the ends: the end points.
  EXPECT_FLOAT_EQ(s.GetNearestPercent(Vector3(5, 0, -5)), 0.0f);
  EXPECT_FLOAT_EQ(s.GetNearestPercent(Vector3(-5, 0, 5)), 1.0f);
}

TEST_F(SplineTest, NearestOnStraightLegs) {
  Spline& s = MakeSpline(kL);
  // The query drops onto (3, 0, 0), 3 m along: 3 / 20 = 0.15. The next one drops onto (10, 0, 6),
  // 16 m along: 16 / 20 = 0.8.
  EXPECT_NEAR(s.GetNearestPercent(Vector3(3, 5, -2)), 0.15f, 1e-5f);
  EXPECT_NEAR(s.GetNearestPercent(Vector3(12, 0, 6)), 0.8f, 1e-5f);
}

struct RoundTrip {
  bool closed;
  float percent;
  float distance;  // expected distance for that percent
};

class PercentDistanceTest : public SplineTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(PercentDistanceTest, RoundTrips) {
  const RoundTrip c = GetParam();
  // A 10 x 10 square: open 30 m, closed 40 m.
  Spline& s =
      MakeSpline({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)},
                 SplineType::Linear, c.closed);
  EXPECT_NEAR(s.PercentToDistance(c.percent), c.distance, 1e-4f);
  // The way back is judged by distance and not by percent, because a percent outside 0 to 1 has
  // already been clamped or wrapped by the first conversion and can't come back as it was.
  const float back = s.DistanceToPercent(s.PercentToDistance(c.percent));
  EXPECT_NEAR(s.PercentToDistance(back), c.distance, 1e-4f);
}

// Open, -0.2 and 1.5 stop at 0 and 30 m. Closed, they wrap: 1.25 becomes 0.25 of 40 m, which is
// 10, and -0.25 becomes 0.75, which is 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentDistanceTest,
    ::testing::Values(RoundTrip{false, 0.5f, 15.0f}, RoundTrip{false, -0.2f, 0.0f},
                      RoundTrip{false, 1.5f, 30.0f}, RoundTrip{true, 0.5f, 20.0f},
                      RoundTrip{true, 1.25f, 10.0f}, RoundTrip{true, -0.25f, 30.0f}));

TEST_F(SplineTest, ClosedSplineJoinsItsEnds) {
  Spline& s =
      MakeSpline({Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)},
                 SplineType::CatmullRom, true);
  EXPECT_LT(Gap(s.EvaluatePosition(0.0f), s.EvaluatePosition(1.0f)), 1e-4f);
  // Taken just short of the end, to compare the closing segment's direction with that of the first
  // one: the curve must join without a corner, not just meet.
  EXPECT_LT(Gap(s.EvaluateDirection(0.0f), s.EvaluateDirection(0.9999f)), 1e-2f);
}

TEST_F(SplineTest, InterpolatingTypesPassThroughTheirPoints) {
  const std::vector<Vector3> pts = {Vector3(0, 0, 0), Vector3(4, 1, 6), Vector3(9, 0, 7),
                                    Vector3(12, 2, 15)};
  for (SplineType type : {SplineType::CatmullRom, SplineType::Bezier, SplineType::Linear}) {
    Spline& s = MakeSpline(pts, type);
    const auto cps = s.ControlPoints();
    for (std::size_t i = 0; i < cps.size(); ++i) {
      // Percent() is the point's own place on the curve. The points are unevenly spaced, so i
      // divided by the number of spans would not hit them.
      EXPECT_LT(Gap(s.EvaluatePosition(cps[i]->Percent()), pts[i]), 1e-3f)
          << static_cast<int>(type) << " point " << i;
    }
  }
  // A B-spline starts and ends on its end points and smooths the inner ones.
  Spline& b = MakeSpline(pts, SplineType::BSpline);
  EXPECT_LT(Gap(b.EvaluatePosition(0.0f), pts.front()), 1e-4f);
  EXPECT_LT(Gap(b.EvaluatePosition(1.0f), pts.back()), 1e-4f);
  // A lower bound this time: the curve has to miss the inner point clearly.
  EXPECT_GT(Gap(b.EvaluatePosition(b.ControlPoints()[1]->Percent()), pts[1]), 0.1f);
}

TEST_F(SplineTest, CacheFollowsChanges) {
  Spline& s = MakeSpline(kL);
  int refreshes = 0;
  s.OnRefresh.Add([&] { ++refreshes; });
  EXPECT_FLOAT_EQ(s.Length(), 20.0f);
  // Through the control point: at once.
  s.ControlPoints()[2]->SetLocalPosition(Vector3(10, 0, 20));
  // The second leg grows from 10 to 20 m, so 10 + 20.
  EXPECT_FLOAT_EQ(s.Length(), 30.0f);
  // Through the transform: from the next frame.
  s.ControlPoints()[2]->transform().SetLocalPosition(Vector3(10, 0, 5));
  // This frame is what picks up a change made behind the spline's back, through the transform.
  Frames(1);
  EXPECT_FLOAT_EQ(s.Length(), 15.0f);
  // Moving the spline's object moves the curve.
  s.transform().SetPosition(Vector3(0, 3, 0));
  Frames(1);
  EXPECT_LT(Gap(s.EvaluatePosition(0.0f), Vector3(0, 3, 0)), 1e-5f);
  // One refresh for the first Length() and one for each of the three changes. The evaluations in
  // between must not add any.
  EXPECT_EQ(refreshes, 4);
  Frames(3);
  // Asking again would trigger a rebuild if the idle frames had marked the spline as changed.
  s.Length();
  EXPECT_EQ(refreshes, 4);  // nothing changed
}

TEST_F(SplineTest, BuiltAndExtendedAtRunTime) {
  Spline& s = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 10)});
  s.Add(Vector3(0, 0, 20));
  EXPECT_FLOAT_EQ(s.Length(), 20.0f);
  // The new point takes index 1 and pushes the later ones back, so removing index 1 below restores
  // the straight 20 m.
  s.Insert(1, Vector3(5, 0, 5));
  EXPECT_EQ(s.ControlPointCount(), 4);
  EXPECT_EQ(s.ControlPoints()[1]->position(), Vector3(5, 0, 5));
  s.Remove(*s.ControlPoints()[1]);
  EXPECT_EQ(s.ControlPointCount(), 3);
  EXPECT_FLOAT_EQ(s.Length(), 20.0f);
  s.Clear();
  EXPECT_FLOAT_EQ(s.Length(), 0.0f);
  // With no points left there is no curve, and evaluation falls back to the position of the
  // spline's own object.
  EXPECT_EQ(s.EvaluatePosition(0.5f), s.transform().position());
  Frames(1);
}

TEST_F(SplineTest, UpFollowsNormalsAndAnchors) {
  Spline& s = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 0, 20)});
  auto cps = s.ControlPoints();
  for (auto* cp : cps) cp->normal = Vector3(1, 0, 0);
  // Normals are plain fields, so writing one doesn't tell the spline; without this call a cached
  // curve could keep the old ones.
  s.SetDirty();
  EXPECT_LT(Gap(s.EvaluateUp(0.3f), Vector3(1, 0, 0)), 1e-5f);
  // With anchors, the points between them are interpolated by distance.
  cps[0]->normal = Vector3(0, 1, 0);
  cps[0]->orientationAnchor = true;
  cps[2]->orientationAnchor = true;
  cps[1]->normal = Vector3(0, -1, 0);  // ignored
  s.SetDirty();
  // Percent 0.5 is halfway between the anchors at 0 and 20 m, so (0, 1, 0) and (1, 0, 0) blend in
  // equal parts.
  EXPECT_LT(Gap(s.EvaluateUp(0.5f), glm::normalize(Vector3(1, 1, 0))), 1e-4f);
  // Baking writes the orientation into the point.
  cps[1]->autoBakeOrientation = true;
  s.SetDirty();
  // Called for its side effect: the rebuild it sets off does the baking, and the result is
  // dropped.
  s.Length();
  EXPECT_LT(Gap(cps[1]->transform().up(), glm::normalize(Vector3(1, 1, 0))), 1e-4f);
  EXPECT_LT(Gap(cps[1]->transform().forward(), Vector3(0, 0, 1)), 1e-4f);
}

TEST_F(SplineTest, PoseAgreesWithDirectionAndUp) {
  Spline& s =
      MakeSpline({Vector3(0, 0, 0), Vector3(10, 3, 10), Vector3(0, 0, 20), Vector3(-10, -2, 30)},
                 SplineType::CatmullRom);
  // Shared by the calls in the loop, which hand it back in while the distance grows step by step.
  int hint = -1;
  for (int i = 0; i <= 100; ++i) {
    const float p = static_cast<float>(i) / 100.0f;
    Vector3 pos;
    Quaternion rot;
    // EvaluatePose takes a distance in metres while the other evaluations take a percent, hence
    // the multiplication.
    s.EvaluatePose(p * s.Length(), &hint, &pos, &rot);
    EXPECT_LT(Gap(pos, s.EvaluatePosition(p)), 1e-4f) << p;
    EXPECT_LT(Gap(rot * math::Forward(), s.EvaluateDirection(p)), 1e-2f) << p;  // frames blend
    EXPECT_LT(Gap(rot * math::Up(), s.EvaluateUp(p)), 1e-2f) << p;
  }
}

TEST_F(SplineTest, ConnectionJoinsPointsOfSeveralSplines) {
  Spline& road = MakeSpline({Vector3(0, 0, 0), Vector3(0, 0, 10)});
  Spline& branch = MakeSpline({Vector3(0, 0, 10), Vector3(10, 0, 10)});
  auto& junction = Make("junction").AddComponent<SplineConnection>();
  junction.Add(*road.ControlPoints()[1]);
  junction.Add(*branch.ControlPoints()[0]);
  EXPECT_EQ(junction.Points().size(), 2u);
  EXPECT_EQ(junction.Points()[1]->spline(), &branch);
  ASSERT_EQ(road.Junctions().size(), 1u);
  // The road lists the junction by its place along the road: the joined point is the end of its 10
  // m.
  EXPECT_FLOAT_EQ(road.Junctions()[0].distance, 10.0f);
  // This leaves the junction with a single point, which joins nothing, so the road drops it from
  // its list by the next frame.
  junction.Remove(*branch.ControlPoints()[0]);
  Frames(1);
  EXPECT_TRUE(road.Junctions().empty());
}

}  // namespace
}  // namespace engine
