// What the drive scene shows, headless: the road ribbon copied from its
// spline into a drawable mesh (and again when the road changes), and the
// camera following the truck down the road.
#include "engine/camera/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SplineMeshBridge.h"
#include "engine/spline/Spline.h"
#include "tests/apps/towline/RunHelpers.h"

namespace towline::app {
namespace {

class DriveSceneLookTest : public ::testing::Test {
 protected:
  // Runs the drive scene headless for `seconds`, holding a finger down from
  // the start when `hold` is set.
  void Start(double seconds, bool hold) {
    Options o;
    o.headless = true;
    o.scene = testing::DriveSceneIndex();
    o.seconds = seconds;
    run = std::make_unique<GameRun>(o);
    std::string error;
    ASSERT_TRUE(run->Prepare(false, error)) << error;
    if (hold) run->SetSteps({{0.0, ScriptAction::Down, 540.0f, 960.0f, 0}});
    ASSERT_TRUE(run->Run(error)) << error;
  }
  engine::Context& ctx() { return run->context(); }
  const engine::Mesh& RoadMesh() {
    return ctx().FindObject("Road")->GetComponent<engine::MeshFilter>()->mesh();
  }

  std::unique_ptr<GameRun> run;
};

TEST_F(DriveSceneLookTest, TheRoadRibbonIsThereFromTheFirstFrameAlongTheWholeRoad) {
  Start(0.0, false);
  run->host().RunFrame();
  const engine::Mesh& road = RoadMesh();
  ASSERT_GT(road.triangleCount(), 0);
  const engine::Bounds& b = road.bounds();
  EXPECT_NEAR(b.Min().z, 0.0f, 1e-3f);
  EXPECT_NEAR(b.Max().z, 300.0f, 1e-3f);
  EXPECT_NEAR(b.Size().x, 7.0f, 1e-3f);
}

TEST_F(DriveSceneLookTest, AMovedControlPointReshapesTheDrawnRoad) {
  Start(0.1, false);
  auto* bridge = ctx().FindObject("Road")->GetComponent<engine::SplineMeshBridge>();
  ASSERT_NE(bridge, nullptr);
  const int copies = bridge->copyCount();
  ctx().FindObject("Point 2")->transform().SetPosition(engine::Vector3(20.0f, 0.0f, 300.0f));
  ctx().FindObject("Road")->GetComponent<engine::Spline>()->SetDirty();
  run->host().RunFrame();
  run->host().RunFrame();
  EXPECT_GT(bridge->copyCount(), copies);
  EXPECT_NEAR(RoadMesh().bounds().Max().x, 20.0f + 3.5f, 0.5f);
}

TEST_F(DriveSceneLookTest, TheCameraFollowsTheTruckDownTheRoad) {
  Start(3.0, true);
  const engine::Vector3 truck = ctx().FindObject("Truck")->transform().position();
  const engine::Camera* cam = engine::Camera::main(ctx());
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

}  // namespace
}  // namespace towline::app
