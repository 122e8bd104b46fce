// The drive scene of assets/, headless: the road ribbon copied from its
// spline into a drawable mesh (and again when the road changes), the camera
// following the truck down the road, and the truck's samples in the run's
// events.
#include "engine/camera/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SplineMeshBridge.h"
#include "engine/spline/Spline.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

class DriveSceneTest : public testing::SceneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadScene("drive")); }

  engine::GameObject& Road() { return *ctx.FindObject("Road"); }
  const engine::Mesh& RoadMesh() { return Road().GetComponent<engine::MeshFilter>()->mesh(); }
};

TEST_F(DriveSceneTest, TheRoadRibbonIsThereFromTheFirstFrameAlongTheWholeRoad) {
  Frames(1);
  const engine::Mesh& road = RoadMesh();
  ASSERT_GT(road.triangleCount(), 0);
  const engine::Bounds& b = road.bounds();
  EXPECT_NEAR(b.Min().z, 0.0f, 1e-3f);
  EXPECT_NEAR(b.Max().z, 300.0f, 1e-3f);
  EXPECT_NEAR(b.Size().x, 7.0f, 1e-3f);
}

TEST_F(DriveSceneTest, AMovedControlPointReshapesTheDrawnRoad) {
  host.RunSeconds(0.1);
  auto* bridge = Road().GetComponent<engine::SplineMeshBridge>();
  ASSERT_NE(bridge, nullptr);
  const int copies = bridge->copyCount();
  ctx.FindObject("Point 2")->transform().SetPosition(engine::Vector3(20.0f, 0.0f, 300.0f));
  Road().GetComponent<engine::Spline>()->SetDirty();
  Frames(2);
  EXPECT_GT(bridge->copyCount(), copies);
  EXPECT_NEAR(RoadMesh().bounds().Max().x, 20.0f + 3.5f, 0.5f);
}

TEST_F(DriveSceneTest, TheCameraFollowsTheTruckDownTheRoad) {
  Press();
  host.RunSeconds(3.0);
  const engine::Vector3 truck = ctx.FindObject("Truck")->transform().position();
  const engine::Camera* cam = engine::Camera::main(ctx);
  ASSERT_NE(cam, nullptr);
  ASSERT_GT(truck.z, 15.0f) << "the truck did not drive";
  const engine::Vector3 gap = cam->transform().position() - truck;
  // The scene's follow offset, less a damped lag of under a metre.
  EXPECT_NEAR(gap.x, 0.0f, 0.01f);
  EXPECT_NEAR(gap.y, 6.0f, 0.01f);
  EXPECT_NEAR(gap.z, -11.0f, 1.0f);
  // The truck stays where the camera puts it on the screen.
  const engine::Vector3 seen = cam->WorldToViewportPoint(truck);
  EXPECT_NEAR(seen.x, 0.5f, 0.01f);
  EXPECT_GT(seen.y, 0.15f);
  EXPECT_LT(seen.y, 0.5f);
}

// A standing truck is sampled once; while it drives every frame changes
// something; once it has stopped nothing more comes. Each sample holds the
// frame's final state: its position is where the truck stands.
TEST_F(DriveSceneTest, TruckSamplesComeInTheFramesInWhichTheDriveChanged) {
  Frames(10);
  ASSERT_EQ(events.Count("truck"), 1u);
  const auto still = events.Named("truck")[0];
  EXPECT_EQ(still.frame, 1);
  EXPECT_FALSE(still.Bool("isMove"));
  EXPECT_EQ(still.Number("speed"), 0.0);

  Press();
  Frames(30);
  const auto driving = events.Named("truck");
  ASSERT_EQ(driving.size(), 31u);
  EXPECT_TRUE(driving.back().Bool("isMove"));
  EXPECT_FALSE(driving.back().Bool("isAutoMove"));
  EXPECT_GT(driving.back().Number("speed"), driving[1].Number("speed"));
  const engine::Vector3 truck = ctx.FindObject("Truck")->transform().position();
  EXPECT_NEAR(driving.back().Number("pos"), truck.z, 1e-3);
  EXPECT_NEAR(driving.back().Number("tf"), truck.z / 300.0f, 1e-4);

  Lift();
  Frames(30);
  const std::size_t stopped = events.Count("truck");
  Frames(10);
  EXPECT_EQ(events.Count("truck"), stopped);
  EXPECT_EQ(events.Named("truck").back().Number("speed"), 0.0);
  EXPECT_FALSE(events.Named("truck").back().Bool("isMove"));
}

}  // namespace
}  // namespace towline
