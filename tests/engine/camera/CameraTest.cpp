/*
 * Checks how a camera maps between world, viewport and screen, which camera counts as the main
 * one, and how a rig moves that camera among prioritised virtual cameras. The tests build their
 * objects in an engine fixture. The rig tests change virtual cameras and then run frames, because
 * the live camera, its blend and its damping are read after a frame has passed. Screen size and
 * rig settings live in the fixture's context, and the order of creating and enabling cameras
 * decides ties.
 */
#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/input/Screen.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public testing::EngineFixture {
 protected:
  Camera& MakeCamera(const std::string& name = "cam", bool mainTag = true) {
    GameObject& go = Make(name);
    if (mainTag) go.SetTag(Camera::kMainCameraTag);
    return go.AddComponent<Camera>();
  }
};

struct ProjectionCase {
  const char* name;
  bool orthographic;
  Vector3 cameraEuler;
  Vector3 point;
};

class ProjectionTest : public CameraTest, public ::testing::WithParamInterface<ProjectionCase> {};

// The screen point's z has to carry the depth, since x and y alone name a whole ray and could not
// give the world point back.
TEST_P(ProjectionTest, ScreenAndWorldRoundTrip) {
  const auto& c = GetParam();
  Camera& cam = MakeCamera();
  cam.orthographic = c.orthographic;
  cam.transform().SetPosition(Vector3(1.0f, 2.0f, -5.0f));
  cam.transform().SetEulerAngles(c.cameraEuler);
  const Vector3 screen = cam.WorldToScreenPoint(c.point);
  ExpectNear(cam.ScreenToWorldPoint(screen), c.point);
  // The screen ray through that pixel passes through the point.
  const Ray ray = cam.ScreenPointToRay(Vector2(screen.x, screen.y));
  // Measured from the ray's own origin and not the camera's position, so one check serves both
  // projections: orthographic rays run parallel and start at different places.
  const Vector3 toPoint = c.point - ray.origin;
  ExpectNear(math::Normalize(toPoint), ray.direction);
}

// Each point lies in front of a camera at (1, 2, -5). In OrthographicTurned a yaw of 90 faces +X,
// so the point's offset (5, -1, 1) has depth 5.
INSTANTIATE_TEST_SUITE_P(
    Cameras, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"Perspective", false, Vector3(0.0f), Vector3(3, 4, 10)},
        ProjectionCase{"PerspectiveTurned", false, Vector3(20, 30, 0), Vector3(4, -1, 3)},
        ProjectionCase{"Orthographic", true, Vector3(0.0f), Vector3(2, 3, 7)},
        ProjectionCase{"OrthographicTurned", true, Vector3(0, 90, 0), Vector3(6, 1, -4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ScreenIsTopLeftWithYDown) {
  Camera& cam = MakeCamera();
  const Vector3 ahead = cam.WorldToScreenPoint(Vector3(0.0f, 0.0f, 10.0f));
  // The screen starts as 1080 by 1920, so a point on the axis lands at half of each, and z is its
  // distance ahead, 10.
  ExpectNear(ahead, Vector3(540.0f, 960.0f, 10.0f));
  // A point above the axis shows above the centre: smaller y.
  EXPECT_LT(cam.WorldToScreenPoint(Vector3(0.0f, 1.0f, 10.0f)).y, 960.0f);
  // The ray of the top left pixel leans left and up: y turns over between screen and world.
  const Ray corner = cam.ScreenPointToRay(Vector2(0.0f, 0.0f));
  EXPECT_LT(corner.direction.x, 0.0f);
  EXPECT_GT(corner.direction.y, 0.0f);
  // The vertical field of view spans the screen's height.
  const float top = cam.WorldToViewportPoint(Vector3(0.0f, 10.0f * std::tan(0.5236f), 10.0f)).y;
  // 0.5236 radians is 30 degrees, half of a 60 degree field, so a height of 10 * tan(30) at depth
  // 10 touches the top edge. Viewport y grows upwards and is 1 there.
  EXPECT_NEAR(top, 1.0f, 1e-3f);
  ctx.Get<Screen>().SetSize(1920, 1080);
  EXPECT_EQ(cam.pixelWidth(), 1920);
  ExpectNear(cam.WorldToScreenPoint(Vector3(0.0f, 0.0f, 10.0f)), Vector3(960.0f, 540.0f, 10.0f));
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOne) {
  EXPECT_EQ(Camera::main(ctx), nullptr);
  Camera& untagged = MakeCamera("untagged", false);
  EXPECT_EQ(Camera::main(ctx), nullptr);
  Camera& first = MakeCamera("first");
  Camera& second = MakeCamera("second");
  EXPECT_EQ(Camera::main(ctx), &first);
  // Disabling the component and deactivating its object both take a camera out of the choice, with
  // no frame in between.
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(ctx), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(ctx), nullptr);
  second.gameObject().SetActive(true);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::main(ctx), &first) << "the earliest made, whatever the order of enabling";
  (void)untagged;
}

class RigTest : public CameraTest {
 protected:
  VirtualCamera& Virtual(const std::string& name, int priority, Vector3 at) {
    GameObject& go = Make(name);
    go.transform().SetPosition(at);
    auto& v = go.AddComponent<VirtualCamera>();
    v.priority = priority;
    return v;
  }
  CameraRig& rig() { return ctx.Get<CameraRig>(); }
};

TEST_F(RigTest, LiveIsHighestPriorityThenMostRecentlyEnabled) {
  Camera& cam = MakeCamera();
  VirtualCamera& low = Virtual("low", 5, Vector3(1.0f, 0.0f, 0.0f));
  VirtualCamera& a = Virtual("a", 10, Vector3(2.0f, 0.0f, 0.0f));
  VirtualCamera& b = Virtual("b", 10, Vector3(3.0f, 0.0f, 0.0f));
  // With no blend time a switch is a cut, so one frame is enough to see the camera at its new
  // place.
  rig().defaultBlendTime = 0.0f;
  Frames(1);
  EXPECT_EQ(rig().liveCamera(), &b);
  ExpectNear(cam.transform().position(), Vector3(3.0f, 0.0f, 0.0f));
  // Enabling again makes a the more recent of the two at priority 10, so it takes over from b.
  a.SetEnabled(false);
  a.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(rig().liveCamera(), &a);
  a.SetEnabled(false);
  b.gameObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(rig().liveCamera(), &low);
  low.priority = -1;
  a.SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(a.IsLive());
}

TEST_F(RigTest, SwitchBlendsOverTheDefaultTime) {
  Camera& cam = MakeCamera();
  VirtualCamera& from = Virtual("from", 10, Vector3(0.0f));
  Frames(1);
  ExpectNear(cam.transform().position(), Vector3(0.0f));  // the first camera is cut to
  VirtualCamera& to = Virtual("to", 20, Vector3(10.0f, 0.0f, 0.0f));
  // Set before the frame that notices the new camera. Two frames of 0.25 s fill the 0.5 s blend:
  // the first gets half way and the second ends it.
  rig().defaultBlendTime = 0.5f;
  host.SetFrameTime(0.25);
  Frames(1);
  EXPECT_TRUE(rig().IsBlending());
  ExpectNear(cam.transform().position(), Vector3(5.0f, 0.0f, 0.0f));  // halfway, eased
  Frames(1);
  EXPECT_FALSE(rig().IsBlending());
  ExpectNear(cam.transform().position(), Vector3(10.0f, 0.0f, 0.0f));
  (void)from;
  (void)to;
}

TEST_F(RigTest, FollowWithOffsetDampingPerAxisAndLookAt) {
  Camera& cam = MakeCamera();
  GameObject& truck = Make("truck");
  VirtualCamera& v = Virtual("follow", 10, Vector3(0.0f));
  v.follow = &truck.transform();
  v.lookAt = &truck.transform();
  v.followOffset = Vector3(0.0f, 5.0f, -10.0f);
  v.xDamping = 0.0f;
  v.yDamping = 0.0f;
  v.zDamping = 1.0f;
  Frames(1);
  // The first frame puts the camera straight at target plus offset, although zDamping is already
  // 1.
  ExpectNear(cam.transform().position(), Vector3(0.0f, 5.0f, -10.0f));
  // The goal becomes (4, 5, 10), so z has 20 to travel from -10. One percent of that is 0.2,
  // within the 0.25 allowed below.
  truck.transform().SetPosition(Vector3(4.0f, 0.0f, 20.0f));
  Frames(1);
  const Vector3 p = cam.transform().position();
  EXPECT_NEAR(p.x, 4.0f, 1e-4f);  // no damping on x
  EXPECT_GT(p.z, -10.0f);         // z chases
  EXPECT_LT(p.z, 0.0f);
  host.RunSeconds(1.2);
  EXPECT_NEAR(cam.transform().position().z, 10.0f, 0.25f);  // 99% closed after 1 s
  ExpectNear(cam.transform().forward(),
             math::Normalize(truck.transform().position() - cam.transform().position()), 1e-3f);
  // The offset turns with the target's heading.
  truck.transform().SetEulerAngles(Vector3(0.0f, 90.0f, 0.0f));
  v.zDamping = 0.0f;
  Frames(1);
  // With a yaw of 90 the truck faces +X, so the offset's -10 along z becomes -10 along x.
  ExpectNear(cam.transform().position(), Vector3(4.0f - 10.0f, 5.0f, 20.0f), 1e-3f);
}

TEST_F(RigTest, NoMainCameraAndDestroyedTargetsAreHarmless) {
  GameObject& truck = Make("truck");
  VirtualCamera& v = Virtual("follow", 10, Vector3(0.0f));
  v.follow = &truck.transform();
  Frames(1);
  // The target goes while v still follows it; v has to stay live without it.
  ctx.Destroy(truck);
  Frames(2);
  EXPECT_TRUE(v.IsLive());
  // A main camera made later is picked up on the next frame and put where the live virtual camera
  // stands.
  Camera& cam = MakeCamera();
  Frames(1);
  ExpectNear(cam.transform().position(), v.transform().position());
}

}  // namespace
}  // namespace engine
