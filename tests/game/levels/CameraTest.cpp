/*
 * Drives the level camera's controller, the axis follower and the screenshot tool frame by frame
 * and checks the state they leave. The camera cases put a controller beside a virtual camera, feed
 * it car counts and compare the follow offset once the tween has run out. The follower and capture
 * cases fill the component's fields inside a creation batch, then move a target or press a
 * trigger. Loops that need a fresh component destroy all objects first, so pointers kept from the
 * previous row are dead until the helper or loop body sets them again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "game/levels/LevelsComponents.h"
#include "game/levels/MainCameraController.h"
#include "game/levels/MakeScreenshots.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

using engine::Vector3;

// Compares by component with an absolute tolerance. A failure is reported at these lines, not at
// the caller, so loops over rows need their SCOPED_TRACE to tell which row failed.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class CameraTest : public engine::testing::EngineFixture {
 protected:
  // Its x of 7 lies off the line from kMin to kMax, where x is 0, so a camera that was left alone
  // cannot pass for one that was moved.
  const Vector3 kStart{7.0f, 7.0f, 7.0f};
  const Vector3 kMin{0.0f, 5.0f, -10.0f};
  const Vector3 kMax{0.0f, 15.0f, -30.0f};

  // A controller on the follow camera's own object, with its field left unset.
  MainCameraController& MakeController(int minCars, int maxCars) {
    engine::GameObject& object = Make("vcam");
    vc = &object.AddComponent<engine::VirtualCamera>();
    vc->followOffset = kStart;
    auto& c = object.AddComponent<MainCameraController>();
    c.MinFollowOffset = kMin;
    c.MaxFollowOffset = kMax;
    c.MinCarsInStack = minCars;
    c.MaxCarsInStack = maxCars;
    c.CameraMoveDuration = 0.25f;
    return c;
  }
  // Lets every offset tween run out.
  void Settle() { host.RunSeconds(0.5); }

  // The expected offset at share t, not clamped: 0.4 gives y = 5 + 10 * 0.4 = 9 and z = -10 - 20 *
  // 0.4 = -18.
  Vector3 Between(float t) const { return kMin + (kMax - kMin) * t; }

  // Set by MakeController, and dangling after DestroyAllImmediate until the next MakeController
  // call.
  engine::VirtualCamera* vc = nullptr;
};

// One controller takes the whole sequence, so the row order matters: each result depends on the
// count stored before it. The share is (count - 2) / 10, so 6 cars give 0.4, and 12 cars are held
// at the 0.8 that 10 cars give.
TEST_F(CameraTest, TheOffsetFollowsTheCountWithTheUpperBoundAsDivisor) {
  struct Row {
    int count;
    float share;  // of Max - Min above Min; < 0: not moved from the start offset
    int prev;
  };
  // Min 2, Max 10: a step is a tenth, and the pull-back stops at 8 steps.
  const Row rows[] = {
      {1, -1, 0},    // grown but below the start: nothing, not even the count
      {2, 0.0f, 2},  // the first count at the start moves it
      {6, 0.4f, 6}, {10, 0.8f, 10}, {12, 0.8f, 12}, {3, 0.1f, 3},  // knocked off: always retweened
      {1, 0.0f, 1},  // falling below the start still retweens, to Min
      {0, 0.0f, 0},  // a level load
  };
  MainCameraController& controller = MakeController(2, 10);
  // Carried from row to row: a negative share leaves it alone, so such a row expects the camera
  // where it already stood.
  Vector3 expected = kStart;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    controller.SetCameraDist(row.count);
    Settle();
    if (row.share >= 0.0f) expected = Between(row.share);
    ExpectNear(vc->followOffset, expected);
    // An ignored count is not stored. After the first row this is still 0, so the following 2 is
    // again compared with 0.
    EXPECT_EQ(controller.PrevCarsCount, row.prev);
  }
}

TEST_F(CameraTest, CarsAddedOneByOneBelowTheStartLeaveTheCameraUntilTheStartIsReached) {
  MainCameraController& controller = MakeController(3, 6);
  for (int count = 1; count < 3; ++count) {
    controller.SetCameraDist(count);
    Settle();
    ExpectNear(vc->followOffset, kStart);
  }
  controller.SetCameraDist(3);
  Settle();
  ExpectNear(vc->followOffset, kMin);
  controller.SetCameraDist(5);
  Settle();
  // Two cars past the start over the upper bound of 6 is a third of the way. Dividing by the span
  // of 3 would give two thirds.
  ExpectNear(vc->followOffset, kMin + (kMax - kMin) * (2.0f / 6.0f));
}

TEST_F(CameraTest, TheOffsetTweensOverTheMoveDuration) {
  MainCameraController& controller = MakeController(0, 4);
  // Starting at Min makes the strict check on y below prove movement; kStart's y of 7 already lies
  // between 5 and 15, so an unmoved camera would pass from there.
  vc->followOffset = kMin;
  controller.SetCameraDist(4);
  host.RunSeconds(0.1);
  EXPECT_GT(vc->followOffset.y, kMin.y);
  EXPECT_LT(vc->followOffset.y, kMax.y);
  // Brings the total to 0.3 s, past the 0.25 s set in MakeController.
  host.RunSeconds(0.2);
  ExpectNear(vc->followOffset, kMax);
}

TEST_F(CameraTest, WithoutAnUpperBoundTheCameraKeepsItsNearOffset) {
  struct Row {
    int minCars, maxCars, count;
  };
  // An upper bound of zero or less cannot serve as the divisor, so the share must come out as 0.
  // The last row has a count below its start, but it is not a growth from 0, so it still moves the
  // camera to Min.
  const Row rows[] = {{0, 0, 5}, {2, 0, 5}, {0, -3, 1}, {2, -3, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.minCars) + "/" + std::to_string(row.maxCars));
    ctx.DestroyAllImmediate();
    MainCameraController& controller = MakeController(row.minCars, row.maxCars);
    controller.SetCameraDist(row.count);
    Settle();
    ExpectNear(vc->followOffset, kMin);
  }
}

TEST_F(CameraTest, DampingIsRecordedSetAndRestored) {
  MainCameraController& controller = MakeController(0, 4);
  // MakeController left this field empty; the controller has found the camera on its own object.
  ASSERT_EQ(controller._mainVC.Get(), vc);
  vc->SetDamping({1.0f, 2.0f, 3.0f});
  controller._movingDamping = {0.5f, 0.5f, 0.5f};
  // Init records the damping in force at this moment, (1, 2, 3), which is what the reset brings
  // back. The camera's damping therefore has to be set before this call.
  controller.Init();
  controller.SetCameraDamping(Vector3{0.0f});
  ExpectNear(vc->damping(), Vector3{0.0f});
  controller.SetCameraDamping(controller.MovingDamping());
  ExpectNear(vc->damping(), Vector3{0.5f});
  controller.ResetCameraDamping();
  ExpectNear(vc->damping(), Vector3{1.0f, 2.0f, 3.0f});
}

TEST_F(CameraTest, ABumpPlaysTheNamedClipOnlyWhenThereIsAnAnimation) {
  MainCameraController& controller = MakeController(0, 4);
  controller.TruckBumpAnimName = "bump";
  controller.CamTruckBumpAnim();  // no animation: nothing to play, no fault

  auto& animation = Make("anim").AddComponent<engine::Animation>();
  // Two clips are added so that the bump has to be picked by its name and not by being the sole
  // clip.
  for (const char* name : {"idle", "bump"}) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = 1;
    animation.AddClip(clip, name);
  }
  controller.CamAnim = animation;
  controller.CamTruckBumpAnim();
  EXPECT_TRUE(animation.IsPlaying("bump"));
}

class AxisMoveTest : public engine::testing::EngineFixture {};

// The follower keeps its distance from the target instead of jumping onto it: a target move of (4,
// 5, 6) on x alone takes (1, 2, 3) to (5, 2, 3). With no axis chosen it still reports that it
// follows, but stays put.
TEST_F(AxisMoveTest, TheObjectFollowsTheTargetOnTheChosenAxesAtEachUpdateKind) {
  struct Row {
    CameraUpdateType type;
    bool x, y, z;
    Vector3 expected;
  };
  // Object starts at (1, 2, 3), target at (10, 0, 0) and moves by (4, 5, 6).
  const Row rows[] = {
      {CameraUpdateType::Normal, true, false, false, {5, 2, 3}},
      {CameraUpdateType::Fixed, false, true, true, {1, 7, 9}},
      {CameraUpdateType::Late, true, true, true, {5, 7, 9}},
      {CameraUpdateType::Normal, false, false, false, {1, 2, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    ctx.DestroyAllImmediate();
    engine::GameObject& target = Make("target");
    target.transform().SetPosition({10, 0, 0});
    engine::GameObject& object = Make("follower");
    object.transform().SetPosition({1, 2, 3});
    CameraAxisMove* move = nullptr;
    {
      engine::CreationBatch batch(ctx);  // the fields are data: set before its creation
      move = &object.AddComponent<CameraAxisMove>();
      move->Target = target.transform();
      move->updateType = row.type;
      move->cameraConstrains = {row.x, row.y, row.z};
    }
    // The follower has to be running before the target moves, or the move would not show as a
    // change from the starting distance.
    Frames(2);
    EXPECT_TRUE(move->IsFollowing());
    target.transform().SetPosition({14, 5, 6});
    Frames(3);
    ExpectNear(object.transform().position(), row.expected);

    move->StopMoveCamera();
    Frames(1);
    const Vector3 stopped = object.transform().position();
    target.transform().SetPosition({30, 30, 30});
    Frames(3);
    ExpectNear(object.transform().position(), stopped);

    // The restart is checked by its flag alone; where the object stands afterwards is not
    // compared.
    move->StartMoveCamera();
    Frames(2);
    EXPECT_TRUE(move->IsFollowing());
  }
}

// The counter is padded to two digits but not cut, so 123 stays whole. Each slash, backslash, dot
// or space in the scene name becomes one underscore, while hyphens and underscores stay: the six
// characters of "../../" give six underscores, so the name cannot add a folder to the path.
TEST(ScreenshotNameTest, NamesCarryTheCounterSizeAndASafeSceneName) {
  struct Row {
    int counter, width, height;
    const char* scene;
    const char* expected;
  };
  const Row rows[] = {
      {1, 1080, 1920, "game", "Assets/Screenshots/Sreenshot01_1080x1920__SceneIDgame.png"},
      {12, 640, 480, "flow-level_3",
       "Assets/Screenshots/Sreenshot12_640x480__SceneIDflow-level_3.png"},
      {123, 1, 2, "", "Assets/Screenshots/Sreenshot123_1x2__SceneID.png"},
      {7, 3, 4, "../../etc/x", "Assets/Screenshots/Sreenshot07_3x4__SceneID______etc_x.png"},
      {8, 3, 4, "a b\\c.d", "Assets/Screenshots/Sreenshot08_3x4__SceneIDa_b_c_d.png"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MakeScreenshots::ScreenshotName(row.counter, row.width, row.height, row.scene),
              row.expected);
  }
  // The explicit length keeps the NUL inside the string. The table's const char* field would end
  // at it, so this case stands apart.
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(MakeScreenshots::ScreenshotName(1, 1, 1, withNul),
            "Assets/Screenshots/Sreenshot01_1x1__SceneIDa_b.png");
}

class ScreenshotTest : public engine::testing::EngineFixture {
 protected:
  // Builds the tool on a camera object with its trigger and sink set before creation, then runs a
  // frame so that it is up before any input arrives. Captured paths land in `saved`.
  MakeScreenshots& MakeTool(EnterType type) {
    engine::GameObject& object = Make("camera");
    object.AddComponent<engine::Camera>();
    MakeScreenshots* tool = nullptr;
    {
      engine::CreationBatch batch(ctx);
      tool = &object.AddComponent<MakeScreenshots>();
      tool->enterType = type;
      tool->captureSink = [this](const std::string& path) { saved.push_back(path); };
    }
    Frames(1);
    return *tool;
  }
  engine::Input& input() { return ctx.Get<engine::Input>(); }

  std::vector<std::string> saved;
};

TEST_F(ScreenshotTest, TheChosenTriggerSavesNumberedCapturesAndTheOtherDoesNothing) {
  for (EnterType type : {EnterType::Space, EnterType::RightButton}) {
    SCOPED_TRACE(static_cast<int>(type));
    ctx.DestroyAllImmediate();
    saved.clear();
    MakeScreenshots& tool = MakeTool(type);
    auto press = [&](bool chosen) {
      // Equality picks the device: for the Space tool a chosen press is the key and the other is
      // mouse button 1, and for the RightButton tool it is the reverse.
      const bool space = (type == EnterType::Space) == chosen;
      if (space) {
        input().KeyDown(engine::KeyCode::Space);
        Frames(3);  // held: saves once
        input().KeyUp(engine::KeyCode::Space);
      } else {
        input().MouseButtonDown(1, {5, 5});
        Frames(3);
        input().MouseButtonUp(1, {5, 5});
      }
      // A frame with the trigger released, so that the next press counts as a new one.
      Frames(1);
    };
    press(false);
    EXPECT_TRUE(saved.empty());
    press(true);
    press(true);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], MakeScreenshots::ScreenshotName(1, 1080, 1920, ""));
    EXPECT_EQ(saved[1], MakeScreenshots::ScreenshotName(2, 1080, 1920, ""));
    // The counter holds the number of the next capture: it starts at 1 and two saves leave 3.
    EXPECT_EQ(tool.counter, 3);
  }
}

TEST_F(CameraTest, TheCameraAndLevelSceneComponentsAreRegistered) {
  RegisterLevelsComponents(ctx);
  auto& registry = ctx.Get<engine::ComponentRegistry>();
  for (const char* name :
       {"MainCameraController", "CameraAxisMove", "MakeScreenshots", "SceneWithLevels"}) {
    EXPECT_NE(registry.Find(name), nullptr) << name;
  }
  auto& move = Make("follower").AddComponent<CameraAxisMove>();
  auto& ops = ctx.Get<engine::Operations>();
  // The operations are called by their text names, so renaming one without its registration fails
  // here even though the direct calls in the tests above still compile.
  EXPECT_TRUE(ops.Invoke(move, "StopMoveCamera", engine::Argument{}));
  EXPECT_FALSE(move.IsFollowing());
  EXPECT_TRUE(ops.Invoke(move, "StartMoveCamera", engine::Argument{}));
  EXPECT_TRUE(move.IsFollowing());
}

}  // namespace
}  // namespace towline
