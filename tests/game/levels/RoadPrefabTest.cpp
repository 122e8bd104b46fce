#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimationData.h"
#include "engine/camera/CameraComponents.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/spline/SplineComponents.h"
#include "engine/tween/TweenComponents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "game/interface/InterfaceComponents.h"
#include "game/levels/LevelsComponents.h"
#include "game/levels/Obstacle.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/Yardstick.h"
#include "game/truck/TruckComponents.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class RoadPrefabTest : public engine::testing::EngineFixture {
 protected:
  RoadPrefabTest() {
    auto& registry = ctx.Get<engine::ComponentRegistry>();
    auto& assets = ctx.Get<engine::AssetRegistry>();
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterRenderComponents(registry);
    engine::RegisterRenderAssets(assets);
    engine::RegisterAnimComponents(registry);
    engine::RegisterAnimAssets(assets);
    engine::RegisterUiComponents(registry);
    engine::RegisterSplineComponents(registry);
    engine::RegisterCameraComponents(registry);
    engine::RegisterTweenComponents(registry);
    RegisterLevelsComponents(ctx);
  }

  engine::GameObject* Place(const std::string& path) {
    engine::Prefab* prefab = ctx.Get<engine::AssetRegistry>().Load<engine::Prefab>(path);
    if (prefab == nullptr || prefab->Root() == nullptr) {
      ADD_FAILURE() << path << " does not load";
      return nullptr;
    }
    return engine::Instantiate(*prefab);
  }
};

TEST_F(RoadPrefabTest, EveryRoadObjectLoadsWithItsTagAndComponent) {
  struct Row {
    const char* path;
    const char* tag;  // of the root, or of the child named `child`
    const char* child;
    bool (*has)(const engine::GameObject&);
  };
  const Row rows[] = {
      {"prefabs/cone.json", "Obstacle", "",
       [](const engine::GameObject& g) { return g.GetComponent<Obstacle>() != nullptr; }},
      {"prefabs/gate.json", "Obstacle", "",
       [](const engine::GameObject& g) { return g.GetComponent<Obstacle>() != nullptr; }},
      {"prefabs/barrier.json", "Obstacle", "",
       [](const engine::GameObject& g) { return g.GetComponent<Barrier>() != nullptr; }},
      {"prefabs/bump.json", "Hummock", "",
       [](const engine::GameObject& g) { return g.GetComponent<Hummock>() != nullptr; }},
      {"prefabs/speed_up.json", "SpeedUp", "",
       [](const engine::GameObject& g) { return g.GetComponent<SpeedUpTrigger>() != nullptr; }},
      {"prefabs/slow_down.json", "SpeedUp", "",
       [](const engine::GameObject& g) { return g.GetComponent<SpeedUpTrigger>() != nullptr; }},
      {"prefabs/fork.json", "StopBeforeSwitch", "Stop Point",
       [](const engine::GameObject& g) { return g.GetComponent<StopBeforeSwitch>() != nullptr; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    engine::GameObject* root = Place(row.path);
    ASSERT_NE(root, nullptr);
    engine::GameObject* target = root;
    if (*row.child != '\0') {
      engine::Transform* child = root->transform().Find(row.child);
      ASSERT_NE(child, nullptr);
      target = &child->gameObject();
    }
    EXPECT_EQ(target->tag(), row.tag);
    EXPECT_TRUE(row.has(*target));
    const auto* trigger = target->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    if (const Obstacle* o = target->GetComponent<Obstacle>()) {
      EXPECT_TRUE(o->_selfRigidbody) << "an obstacle that may crash has its body";
      EXPECT_TRUE(o->AnalyticsId().has_value());
    }
  }
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, ""));
}

TEST_F(RoadPrefabTest, TheBarrierOpensItsArmAndShowsTheLabel) {
  engine::GameObject* root = Place("prefabs/barrier.json");
  ASSERT_NE(root, nullptr);
  Barrier& barrier = *root->GetComponent<Barrier>();
  engine::Transform& arm = *root->transform().Find("Arm");
  Frames(5);
  EXPECT_FLOAT_EQ(arm.localEulerAngles().z, 0.0f);
  EXPECT_FALSE(barrier._moneyLostText->activeSelf());
  barrier.Open(true);
  Frames(60);
  EXPECT_NEAR(arm.localEulerAngles().z, 80.0f, 0.01f);
  EXPECT_TRUE(barrier._moneyLostText->activeSelf());
}

TEST_F(RoadPrefabTest, TheForksStopPointFindsItsForkAndShowsTheHintAtTheFirstFork) {
  engine::GameObject* root = Place("prefabs/fork.json");
  ASSERT_NE(root, nullptr);
  StopBeforeSwitch& stop = *root->GetComponentInChildren<StopBeforeSwitch>();
  ASSERT_TRUE(stop.switchPathTrigger);
  EXPECT_EQ(&stop.switchPathTrigger->gameObject(), &root->transform().Find("Switch")->gameObject());
  ASSERT_TRUE(stop.switchPathTrigger->otherPath);
  EXPECT_GT(stop.switchPathTrigger->otherPath->Length(), 40.0f) << "the branch road";
  engine::GameObject& hint = root->transform().Find("Hint")->gameObject();
  EXPECT_FALSE(hint.activeSelf());
  EXPECT_FALSE(stop.IsActiveTruePath());
  stop.Trigger();
  EXPECT_TRUE(hint.activeSelf());
  EXPECT_TRUE(stop.IsNeedStop()) << "the first fork's rules stop on either road";
  EXPECT_EQ(stop.StopTime(), 2.0f);
}

// The crusher's press animation closes at half its clip and ends at its
// end, and stands still while no finger is held.
TEST_F(RoadPrefabTest, TheCrusherPressesOnlyWhileHeldAndCountsDown) {
  RegisterTruckComponents(ctx);
  RegisterInterfaceComponents(ctx);
  engine::GameObject* root = Place("prefabs/crusher.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Yardstick");
  Yardstick& yardstick = *root->GetComponent<Yardstick>();
  ASSERT_NE(yardstick.PlayerPath(), nullptr);
  ASSERT_TRUE(yardstick._stackPath && yardstick._stackPath->TweenPath());
  EXPECT_FALSE(yardstick._virtualCamera->activeSelf());
  PressController& press = *yardstick._press;
  ASSERT_TRUE(press._pressCounter);
  EXPECT_GT(yardstick._speedMoveStackToStart, 0.0f);
  EXPECT_GT(yardstick._startSpeedCar + yardstick._speedStepCar, 0.0f);

  press.Init(1);
  int closed = 0, ended = 0;
  press.Press([&] { ++closed; }, [&] { ++ended; });
  host.RunSeconds(3.0);
  EXPECT_EQ(closed + ended, 0);  // no finger: the press stands still
  press.SetMaxInteractable();
  host.RunSeconds(0.55);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(ended, 0);
  host.RunSeconds(0.5);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(press._pressCounter->_tmpMoneyCount->text, "0/1");
  EXPECT_FLOAT_EQ(press.CurrentSpeed(), 1.25f);
}

}  // namespace
}  // namespace towline
