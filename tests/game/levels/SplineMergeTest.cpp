/*
 * Checks how a branch spline is merged with the splines joined to it into a single new road. Each
 * case is written as plain data, which Build turns into splines, connections and a module with its
 * list of parts; Generate then walks from the branch back through start connections and on through
 * end connections. The result is compared by point positions, which tell both the source spline
 * and the point. Other cases cover repeated requests, cycles, the copied point settings, and
 * branches under turned parents. Build has to run before Generate, because it gives the module its
 * owner and its current spline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/spline/Spline.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/GenerateSplineModule.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

using engine::Vector3;

// Point i of spline s stands at (i, 0, 10 s), so every point is told apart
// by its position.
Vector3 At(int spline, int point) {
  return {static_cast<float>(point), 0.0f, 10.0f * static_cast<float>(spline)};
}

struct PointId {
  int spline;
  int point;
};

// Names a spline and the joins at its two ends, as indices into MergeRow::joins. A part written as
// {0} has no join at either end, and {1, 0, 1} puts spline 1 between joins 0 and 1.
struct PartRow {
  int spline;
  int start = -1;  // connection index, -1: none
  int end = -1;
};

// One road layout and the merge it should give. The tests that call Build directly leave expected
// empty and make their own checks.
struct MergeRow {
  const char* name;
  std::vector<int> pointCounts;             // per spline
  std::vector<std::vector<PointId>> joins;  // connections, their points in order
  std::vector<PartRow> parts;
  int branch;
  std::vector<PointId> expected;
  int endLines;  // "End" error lines
};

class SplineMergeTest : public testing::FoundationFixture {
 protected:
  // The index sets both the object's name and the row its points stand in, so road1 has its points
  // at z = 10.
  engine::Spline& MakeSpline(int index, int count, engine::Transform* parent = nullptr) {
    auto& spline = Make("road" + std::to_string(index), parent).AddComponent<engine::Spline>();
    for (int i = 0; i < count; ++i) spline.Add(At(index, i));
    return spline;
  }

  // A fresh road from the row; the level's own road is a spline apart.
  void Build(const MergeRow& row) {
    // The order below is needed: joins look their points up in the splines, and parts refer to
    // both. The lists are emptied because their pointers belong to the objects just destroyed.
    ctx.DestroyAllImmediate();
    splines.clear();
    joins.clear();
    // A new module, because one that has already merged a branch hands the same result back when
    // asked again.
    module = GenerateSplineModule();
    owner = &Make("level");
    for (std::size_t s = 0; s < row.pointCounts.size(); ++s) {
      splines.push_back(&MakeSpline(static_cast<int>(s), row.pointCounts[s]));
    }
    for (const auto& join : row.joins) {
      auto& connection = Make("join").AddComponent<engine::SplineConnection>();
      for (const PointId& p : join) connection.Add(*Point(p));
      joins.push_back(&connection);
    }
    for (const PartRow& p : row.parts) {
      SplinePart part;
      part.spline = splines[static_cast<std::size_t>(p.spline)];
      if (p.start >= 0) part.startConnection = joins[static_cast<std::size_t>(p.start)];
      if (p.end >= 0) part.endConnection = joins[static_cast<std::size_t>(p.end)];
      module.splineParts.push_back(part);
    }
    // This road stands at z = 90, away from the splines of the row, so a merge that took points
    // from it would show in the positions.
    module.currentSpline = &MakeSpline(9, 2);
    // The merged spline is created under this behaviour's object.
    module.Init(owner->AddComponent<engine::Behaviour>());
    // Clears what the setup logged, so the counts in the tests cover only the merge.
    ctx.log().ClearCaptured();
  }

  engine::SplineControlPoint* Point(PointId p) const {
    return splines[static_cast<std::size_t>(p.spline)]
        ->ControlPoints()[static_cast<std::size_t>(p.point)];
  }
  engine::Spline* Branch(int index) const { return splines[static_cast<std::size_t>(index)]; }

  static std::vector<Vector3> Positions(const engine::Spline& spline) {
    std::vector<Vector3> out;
    for (const auto* p : spline.ControlPoints()) out.push_back(p->position());
    return out;
  }

  engine::GameObject* owner = nullptr;
  GenerateSplineModule module;
  std::vector<engine::Spline*> splines;
  std::vector<engine::SplineConnection*> joins;
  RunEventLog events{ctx};
};

TEST_F(SplineMergeTest,
       MergesTheChainBeforeTheBranchTheBranchAndTheSplinesAfterItWithOnePointPerJoin) {
  // At a join the point of the spline nearer the branch is kept and the other is dropped. In
  // "main, branch and tail" the main road gives its points 0 and 1 and stops before the fork at 2,
  // the branch gives all three, and the tail starts after its joined point with 1 and 2, seven in
  // all. In "first listed part wins" the bare entry for spline 1 hides the later one with a join,
  // so nothing is put before the branch.
  const MergeRow rows[] = {
      {"lone branch", {2, 3}, {}, {}, 1, {{1, 0}, {1, 1}, {1, 2}}, 0},
      {"empty branch", {2, 0}, {}, {}, 1, {}, 0},
      {"single-point branch", {2, 1}, {}, {}, 1, {{1, 0}}, 0},
      {"no parts listed for the branch",
       {4, 3},
       {{{0, 2}, {1, 0}}},
       {{0}},
       1,
       {{1, 0}, {1, 1}, {1, 2}},
       0},
      {"branch off the main road's fork point",
       {4, 3},
       {{{0, 2}, {1, 0}}},
       {{0}, {1, 0}},
       1,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}},
       0},
      {"connection listing the branch first",
       {4, 3},
       {{{1, 0}, {0, 2}}},
       {{1, 0}},
       1,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}},
       0},
      {"fork at the main road's first point",
       {4, 3},
       {{{0, 0}, {1, 0}}},
       {{1, 0}},
       1,
       {{1, 0}, {1, 1}, {1, 2}},
       0},
      {"connection holding only the branch",
       {4, 3},
       {{{1, 0}}},
       {{1, 0}},
       1,
       {{1, 0}, {1, 1}, {1, 2}},
       0},
      {"main, branch and tail",
       {4, 3, 3},
       {{{0, 2}, {1, 0}}, {{1, 2}, {2, 0}}},
       {{1, 0, 1}, {2, 1}},
       1,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}},
       2},
      {"tail joined mid-way",
       {4, 3, 4},
       {{{0, 2}, {1, 0}}, {{1, 2}, {2, 1}}},
       {{1, 0, 1}},
       1,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 3}},
       2},
      {"single-point tail",
       {4, 3, 1},
       {{{0, 2}, {1, 0}}, {{1, 2}, {2, 0}}},
       {{1, 0, 1}},
       1,
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}},
       0},
      {"tail after a tail",
       {2, 2, 2},
       {{{0, 1}, {1, 0}}, {{1, 1}, {2, 0}}},
       {{0, -1, 0}, {1, -1, 1}},
       0,
       {{0, 0}, {0, 1}, {1, 1}, {2, 1}},
       2},
      {"two forks back",
       {3, 3, 3},
       {{{0, 1}, {1, 0}}, {{1, 2}, {2, 0}}},
       {{1, 0}, {2, 1}},
       2,
       {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}},
       0},
      {"first listed part wins",
       {4, 3},
       {{{0, 2}, {1, 0}}},
       {{1}, {1, 0}},
       1,
       {{1, 0}, {1, 1}, {1, 2}},
       0},
  };
  for (const MergeRow& row : rows) {
    SCOPED_TRACE(row.name);
    Build(row);

    engine::Spline* merged = module.Generate(Branch(row.branch));

    ASSERT_NE(merged, nullptr);
    // The merge also becomes the module's current spline, so later requests start from it.
    EXPECT_EQ(module.currentSpline.Get(), merged);
    EXPECT_EQ(merged->transform().parent(), &owner->transform());
    std::vector<Vector3> expected;
    for (const PointId& p : row.expected) expected.push_back(At(p.spline, p.point));
    EXPECT_EQ(Positions(*merged), expected);
    // The expected numbers equal the points added after the branch: two for a tail of three joined
    // at its first point, none for a tail of one point.
    EXPECT_EQ(ctx.log().Count("End "), row.endLines);
  }
}

TEST_F(SplineMergeTest,
       ASecondRequestForTheSameBranchReturnsTheFirstMergeAndNoneOrNoInitBuildNothing) {
  Build({"fork", {4, 3}, {{{0, 2}, {1, 0}}}, {{1, 0}}, 1, {}, 0});
  engine::Spline* road = module.currentSpline.Get();
  // With no branch to merge, the current road comes back unchanged.
  EXPECT_EQ(module.Generate(nullptr), road);

  engine::Spline* first = module.Generate(Branch(1));
  EXPECT_NE(first, road);
  EXPECT_EQ(module.Generate(Branch(1)), first);
  // One child and one event show that the second request built nothing, beyond returning the same
  // pointer.
  EXPECT_EQ(owner->transform().childCount(), 1);
  EXPECT_EQ(events.Count("merge"), 1u);
  // Two points of the main road before the fork and the three of the branch.
  EXPECT_EQ(events.Named("merge").front().Int("points"), 5);

  // Without Init there is no owner to build under, so the module returns its current spline and
  // reports no merge.
  GenerateSplineModule idle;
  idle.currentSpline = road;
  EXPECT_EQ(idle.Generate(Branch(1)), road);
  EXPECT_EQ(events.Count("merge"), 1u);
}

TEST_F(SplineMergeTest, ConnectionsFormingACycleEndTheWalkWithOneErrorNamingTheSpline) {
  // Going back from road1, join 0 leads to road0, whose start at join 1 leads to road1 again. The
  // walk has to stop there, or it would never end.
  Build({"cycle", {3, 3}, {{{0, 2}, {1, 0}}, {{1, 2}, {0, 0}}}, {{0, 1}, {1, 0}}, 1, {}, 0});

  engine::Spline* merged = module.Generate(Branch(1));

  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(ctx.log().Count("form a cycle at road1"), 1);
  // Together with the line above, this shows that there is one such error and that it is the one
  // naming road1.
  EXPECT_EQ(ctx.log().Count("form a cycle"), 1);
  // road0's start leads back to road1: what was walked before it stays.
  EXPECT_EQ(Positions(*merged),
            (std::vector<Vector3>{At(0, 0), At(0, 1), At(1, 0), At(1, 1), At(1, 2)}));
}

TEST_F(SplineMergeTest, CopiedPointsKeepHandlesAndOrientationFlagsAndTheBranchsInterpolation) {
  Build({"lone", {1, 3}, {}, {}, 1, {}, 0});
  engine::Spline& branch = *Branch(1);
  branch.interpolation = engine::SplineType::Bezier;
  // Only the middle point is changed, so the first copied point can show that settings are carried
  // over point by point and not spread over the whole spline.
  engine::SplineControlPoint& p = *Point({1, 1});
  p.autoHandles = false;
  p.handleIn = {-0.5f, 0.0f, 0.25f};
  p.handleOut = {0.5f, 0.0f, -0.25f};
  p.autoHandleDistance = 0.2f;
  p.autoBakeOrientation = true;
  p.orientationAnchor = true;

  engine::Spline* merged = module.Generate(&branch);

  ASSERT_EQ(merged->ControlPointCount(), 3);
  EXPECT_EQ(merged->interpolation, engine::SplineType::Bezier);
  const engine::SplineControlPoint& copy = *merged->ControlPoints()[1];
  EXPECT_FALSE(copy.autoHandles);
  EXPECT_TRUE(merged->ControlPoints()[0]->autoHandles);
  EXPECT_EQ(copy.handleIn, p.handleIn);
  EXPECT_EQ(copy.handleOut, p.handleOut);
  EXPECT_FLOAT_EQ(copy.autoHandleDistance, 0.2f);
  EXPECT_TRUE(copy.autoBakeOrientation);
  EXPECT_TRUE(copy.orientationAnchor);
  EXPECT_FALSE(merged->ControlPoints()[0]->autoBakeOrientation);
}

TEST_F(SplineMergeTest, ABranchUnderATurnedParentKeepsItsShapeWithSetOrAutomaticHandles) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "automatic handles" : "set handles");
    // Supplies only the owner and the module; the branch itself is made below under a turned
    // parent.
    Build({"lone", {0}, {}, {}, 0, {}, 0});
    engine::GameObject& parent = Make("turned");
    parent.transform().SetPosition({5.0f, 1.0f, -3.0f});
    // The parent and the owner are turned by different angles, so copying local positions, handles
    // or normals as they stand would bend the road or tilt it.
    parent.transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    owner->transform().SetEulerAngles({0.0f, -30.0f, 0.0f});
    auto& branch = Make("branch", &parent.transform()).AddComponent<engine::Spline>();
    branch.interpolation = engine::SplineType::Bezier;
    const Vector3 local[] = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 2.0f}, {8.0f, 0.0f, 0.0f}};
    for (const Vector3& at : local) {
      // Add is given a world position, hence the conversion from the parent's space.
      engine::SplineControlPoint& cp = branch.Add(parent.transform().TransformPoint(at));
      cp.autoHandles = automatic;
      cp.autoHandleDistance = 0.3f;
      cp.handleIn = {-1.0f, 0.0f, 1.0f};
      cp.handleOut = {1.0f, 0.0f, -1.0f};
      cp.normal = {0.0f, 0.0f, 1.0f};
    }

    engine::Spline& merged = *module.Generate(&branch);

    EXPECT_NEAR(merged.Length(), branch.Length(), 1e-3f);
    for (float t : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
      SCOPED_TRACE(t);
      const Vector3 at = merged.EvaluatePosition(t) - branch.EvaluatePosition(t);
      const Vector3 dir = merged.EvaluateDirection(t) - branch.EvaluateDirection(t);
      // Compares the up direction too, since a wrongly turned normal would leave both position and
      // direction correct.
      const Vector3 up = merged.EvaluateUp(t) - branch.EvaluateUp(t);
      EXPECT_LT(glm::length(at), 1e-3f);
      EXPECT_LT(glm::length(dir), 1e-3f);
      EXPECT_LT(glm::length(up), 1e-3f);
    }
  }
}

TEST_F(SplineMergeTest, CoincidentPointsWithinASplineAreAllKept) {
  Build({"lone", {0, 0}, {}, {}, 1, {}, 0});
  engine::Spline& branch = *Branch(1);
  // Two pairs of equal points. Only a connection may drop a point, so all four must come through
  // although their positions repeat.
  for (const Vector3& at :
       {Vector3{0.0f}, Vector3{0.0f}, Vector3{2.0f, 0.0f, 0.0f}, Vector3{2.0f, 0.0f, 0.0f}}) {
    branch.Add(at);
  }

  engine::Spline* merged = module.Generate(&branch);

  EXPECT_EQ(Positions(*merged), Positions(branch));
  // The segments between equal points have no length, and dividing by that would make the total
  // not a number.
  EXPECT_TRUE(std::isfinite(merged->Length()));
}

}  // namespace
}  // namespace towline
