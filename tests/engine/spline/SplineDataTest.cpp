// Spline, follower and tween components read from and written to scene data.
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneBuilder.h"
#include "engine/spline/SplineComponents.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineMeshGenerator.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenComponents.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// A component outside the engine's own files with engine enums in its data:
// it must read their names as the engine's components do.
class EasedMover : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // The keys "ease" and "mode" in the scene text are the names given here. Behaviour's own fields
  // are visited first, through the base call.
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("ease", ease);
    v.Field("mode", mode);
  }
  // Both defaults differ from the values in the test scene, so a field that was not read shows up
  // as a mismatch.
  Ease ease = Ease::Linear;
  FollowerPositionMode mode = FollowerPositionMode::Relative;
};

class MotionDataTest : public testing::EngineFixture {
 protected:
  // The component types are registered up front because the scenes refer to them by their "$type"
  // name.
  MotionDataTest() {
    auto& registry = ctx.Get<ComponentRegistry>();
    RegisterSplineComponents(registry);
    RegisterTweenComponents(registry);
    registry.Register<EasedMover>("EasedMover");
  }
  // Parses the text and returns the root objects alone; an object with a "parent" has to be
  // reached through its parent's transform. The batch is declared before the builder and so stays
  // open until the build is over.
  std::vector<GameObject*> Build(const std::string& text) {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
  }
};

TEST_F(MotionDataTest, OutsideComponentsReadEngineEnumsByName) {
  const auto roots = Build(R"({"objects": [{"id": 1, "components": [
    {"$type": "EasedMover", "ease": "OutExpo", "mode": "Absolute"}]}]})");
  // Asserted, not expected, since the next line indexes into the list.
  ASSERT_EQ(roots.size(), 1u);
  auto* mover = roots[0]->GetComponent<EasedMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->ease, Ease::OutExpo);
  EXPECT_EQ(mover->mode, FollowerPositionMode::Absolute);
}

TEST_F(MotionDataTest, ComponentsReadTheirFieldsByName) {
  // References go by number: the Spline has "$id" 10, and both the follower and the mesh generator
  // name 10 as their spline. Objects 2 and 3 are the road's control points, and object 6 hangs
  // below the car.
  const auto roots = Build(R"({"objects": [
    {"id": 1, "name": "road", "components": [
      {"$type": "Spline", "$id": 10, "interpolation": "Linear", "closed": false}]},
    {"id": 2, "parent": 1, "transform": {"position": [0, 0, 0]},
     "components": [{"$type": "SplineControlPoint", "autoHandles": false, "size": 2}]},
    {"id": 3, "parent": 1, "transform": {"position": [0, 0, 10]},
     "components": [{"$type": "SplineControlPoint", "orientationAnchor": true}]},
    {"id": 4, "name": "car", "components": [
      {"$type": "SplineFollower", "spline": 10, "positionMode": "Absolute", "position": 4,
       "speed": 3}]},
    {"id": 5, "name": "mesh", "components": [
      {"$type": "SplineMeshGenerator", "splines": [10], "width": 6, "segmentsPerUnit": 0.5}]},
    {"id": 6, "name": "path", "parent": 4, "components": [
      {"$type": "TweenPath", "waypoints": [[0, 0, 1], [2, 0, 1]], "pathType": "CatmullRom",
       "pathMode": "TopDown2D", "loops": -1, "loopType": "Yoyo", "ease": "InOutSine",
       "updateType": "Physics", "isSpeedBased": true}]},
    {"id": 7, "name": "fan", "components": [
      {"$type": "TweenAnimation", "animationType": "LocalRotate", "rotateMode": "FastBeyond360",
       "endValueV3": [0, 360, 0], "duration": 2, "autoPlay": false}]}]})");
  // Seven objects are described, but 2, 3 and 6 have parents. That leaves 1, 4, 5 and 7 as roots 0
  // to 3, in the order of the text.
  ASSERT_EQ(roots.size(), 4u);
  auto* spline = roots[0]->GetComponent<Spline>();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(spline->interpolation, SplineType::Linear);
  // The control points sit at z 0 and z 10 and the interpolation is linear, so the length is 10.
  EXPECT_FLOAT_EQ(spline->Length(), 10.0f);
  EXPECT_FLOAT_EQ(spline->ControlPoints()[0]->size, 2.0f);
  EXPECT_TRUE(spline->ControlPoints()[1]->orientationAnchor);
  auto* follower = roots[1]->GetComponent<SplineFollower>();
  // The number in the scene must end up as a reference to the very component built for the road.
  EXPECT_EQ(follower->spline.Get(), spline);
  EXPECT_EQ(follower->positionMode, FollowerPositionMode::Absolute);
  EXPECT_FLOAT_EQ(follower->AbsolutePosition(), 4.0f);
  EXPECT_EQ(roots[2]->GetComponent<SplineMeshGenerator>()->splines[0].Get(), spline);
  // The path object has the car as its parent, so it is the first child of roots[1] and not a
  // root.
  auto* path = roots[1]->transform().GetChild(0)->gameObject().GetComponent<TweenPath>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->waypoints.size(), 2u);
  EXPECT_EQ(path->pathMode, PathMode::TopDown2D);
  EXPECT_EQ(path->loopType, LoopType::Yoyo);
  EXPECT_EQ(path->ease, Ease::InOutSine);
  EXPECT_EQ(path->updateType, UpdateType::Physics);
  auto* fan = roots[3]->GetComponent<TweenAnimation>();
  EXPECT_EQ(fan->rotateMode, RotateMode::FastBeyond360);
  EXPECT_FALSE(fan->autoPlay);

  Frames(60);  // the follower drives 3 m
  // Sixty frames make one second: 4 + 3 x 1 = 7, still short of the road's end at 10, so no
  // clamping takes part.
  EXPECT_NEAR(follower->AbsolutePosition(), 7.0f, 1e-3f);

  // The way back: enums must be written by name, in the same spelling the scene text used.
  const Json written = WriteScene(roots);
  EXPECT_EQ(written["objects"][0]["components"][0]["interpolation"], "Linear");
  bool found = false;
  // Searches by type, so the test doesn't depend on where the child object lands in the written
  // list. The found flag makes it fail if no TweenPath was written at all.
  for (const auto& o : written["objects"]) {
    for (const auto& c : o["components"]) {
      if (c["$type"] != "TweenPath") continue;
      found = true;
      EXPECT_EQ(c["ease"], "InOutSine");
      EXPECT_EQ(c["pathMode"], "TopDown2D");
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace engine
