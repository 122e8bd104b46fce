// The crusher's paths move with their parent, and the authoring points bake
// from and align back into the waypoints.
#include "game/levels/LocalWaypointPath.h"

#include <vector>

#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class LocalWaypointPathTest : public engine::testing::EngineFixture {
 protected:
  LocalWaypointPathTest() {
    engine::GameObject& object = Make("path", &parent.transform());
    auto& tween = object.AddComponent<engine::TweenPath>();
    tween.waypoints = {{0, 0, 1}, {0, 0, 2}};
    path = &object.AddComponent<LocalWaypointPath>();  // finds the path itself
  }

  engine::GameObject& parent = Make("crusher");
  LocalWaypointPath* path = nullptr;
};

TEST_F(LocalWaypointPathTest, WaypointsMoveWithTheParent) {
  ASSERT_NE(path->TweenPath(), nullptr);
  parent.transform().SetPosition({10, 0, 0});
  EXPECT_EQ(path->WorldWaypoints(), (std::vector<engine::Vector3>{{10, 0, 1}, {10, 0, 2}}));
}

TEST_F(LocalWaypointPathTest, BakedPointsAlignBackIntoTheWaypoints) {
  parent.transform().SetPosition({0, 5, 0});
  path->_drawSettings.Radius = 2.0f;
  path->BakeLocalPoints();
  ASSERT_EQ(path->Points().size(), 2u);
  EXPECT_EQ(path->Points()[0]->gameObject().name(), "point");
  EXPECT_EQ(path->Points()[1]->transform().position(), (engine::Vector3{0, 5, 2}));
  EXPECT_FLOAT_EQ(path->Points()[0]->Settings().Radius, 2.0f);
  path->Points()[1]->transform().SetPosition({3, 5, 4});
  path->AlignPoints();
  EXPECT_EQ(path->TweenPath()->waypoints, (std::vector<engine::Vector3>{{0, 0, 1}, {3, 0, 4}}));
  path->BakeLocalPoints();  // a second bake replaces the points
  Frames(1);
  EXPECT_EQ(path->gameObject().transform().childCount(), 2);
}

}  // namespace
}  // namespace towline
