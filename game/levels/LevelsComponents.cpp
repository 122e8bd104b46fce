/*
 * Makes the level components known to the engine under fixed names. RegisterLevelsComponents is
 * the entry point: it fills the context's component registry with types, its operations table with
 * named calls on those types, and its animation bindings with one property that clips can drive.
 * The operations go through small lambdas that unpack a general argument with FlagOf or NumberOf
 * before calling the method. Everything is stored in services of the given context, so another
 * context needs its own call.
 */
#include "game/levels/LevelsComponents.h"

#include <variant>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "game/levels/BarrierPassTrigger.h"
#include "game/levels/BaseLevel.h"
#include "game/levels/BaseMechanic.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/CustomEditorTrigger.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/GameController.h"
#include "game/levels/GameThemeController.h"
#include "game/levels/GiftBox.h"
#include "game/levels/LevelScenesModule.h"
#include "game/levels/LevelVisual.h"
#include "game/levels/LiftingCrane.h"
#include "game/levels/LocalWaypointPath.h"
#include "game/levels/MainCameraController.h"
#include "game/levels/MakeScreenshots.h"
#include "game/levels/MoneyShower.h"
#include "game/levels/NPCMinigame.h"
#include "game/levels/ObjectsActivator.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/PressController.h"
#include "game/levels/RedLight.h"
#include "game/levels/SceneSwitch.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"
#include "game/levels/Yardstick.h"

namespace towline {
namespace {

using Arg = engine::Argument;

// An argument of another type reads as false, so an integer 1 does not count as true.
bool FlagOf(const Arg& a) {
  const bool* b = std::get_if<bool>(&a);
  return b != nullptr && *b;
}

// An integer is widened, so 3 gives 3.0. A bool or other type gives 0 rather than an error, so a
// wrongly typed duration arrives as zero.
float NumberOf(const Arg& a) {
  if (const float* f = std::get_if<float>(&a)) return *f;
  if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  return 0.0f;
}

// Each entry ties a component type and a name to a call. The type matters as much as the name:
// "Deactivate" is registered for three types and "SetActive" for two. Except for PressController's
// two, the names are literals that repeat the method's name, so renaming a method leaves the
// registered name as it was. Lambdas with an unnamed Arg ignore whatever is passed.
void RegisterOperations(engine::Operations& ops) {
  ops.Register<CheatsWindow>("EnableCheats",
                             [](CheatsWindow& c, const Arg& a) { c.EnableCheats(FlagOf(a)); });
  ops.Register<Obstacle>("Hit", [](Obstacle& o, const Arg&) { o.Hit(); });
  // The call is made whatever the argument holds; without a true bool it becomes Open(false), not
  // a skipped call.
  ops.Register<Barrier>("Open", [](Barrier& b, const Arg& a) { b.Open(FlagOf(a)); });
  ops.Register<Gate>("SetActive", [](Gate& g, const Arg& a) { g.SetActive(FlagOf(a)); });
  ops.Register<SwitchPathTrigger>("Deactivate",
                                  [](SwitchPathTrigger& t, const Arg&) { t.Deactivate(); });
  ops.Register<StopBeforeSwitch>("Activate", [](StopBeforeSwitch& s, const Arg&) { s.Activate(); });
  ops.Register<StopBeforeSwitch>("Trigger", [](StopBeforeSwitch& s, const Arg&) { s.Trigger(); });
  ops.Register<PauseAutoMoveTrigger>(
      "SetActive", [](PauseAutoMoveTrigger& p, const Arg& a) { p.SetActive(FlagOf(a)); });
  ops.Register<TutorialCar>("SetActiveCarTrigger",
                            [](TutorialCar& t, const Arg& a) { t.SetActiveCarTrigger(FlagOf(a)); });
  ops.Register<RedLight>("Deactivate", [](RedLight& r, const Arg&) { r.Deactivate(); });
  ops.Register<NPCScreen>("Apply", [](NPCScreen& s, const Arg&) { s.Apply(); });
  ops.Register<NPCScreen>("Deny", [](NPCScreen& s, const Arg&) { s.Deny(); });
  ops.Register<DynamicObstacleTrigger>(
      "Deactivate", [](DynamicObstacleTrigger& t, const Arg&) { t.Deactivate(); });
  ops.Register<DynamicObstacleSpawner>("Destroy",
                                       [](DynamicObstacleSpawner& s, const Arg&) { s.Destroy(); });
  ops.Register<SetTrafficLight>(
      "SetDurationRed", [](SetTrafficLight& l, const Arg& a) { l.SetDurationRed(NumberOf(a)); });
  ops.Register<SetTrafficLight>("SetDurationGreen", [](SetTrafficLight& l, const Arg& a) {
    l.SetDurationGreen(NumberOf(a));
  });
  ops.Register<CameraAxisMove>("StartMoveCamera",
                               [](CameraAxisMove& c, const Arg&) { c.StartMoveCamera(); });
  ops.Register<CameraAxisMove>("StopMoveCamera",
                               [](CameraAxisMove& c, const Arg&) { c.StopMoveCamera(); });
  // The same method that LevelVisual::EnableSecondaryRoad calls directly on its listed lights, so
  // both routes lead to one behaviour.
  ops.Register<SetTrafficLight>("EnableSecondaryRoad", [](SetTrafficLight& l, const Arg& a) {
    l.EnableSecondaryRoad(FlagOf(a));
  });
  // These two names come from constants of the class, and the constants are much alike:
  // kEndPressEvent leads to EndPress, kEndPressAnimationEvent to EndPressAnimation. Swapping them
  // would still compile.
  ops.Register<PressController>(
      PressController::kEndPressEvent,
      [](PressController& p, const Arg&) { p.EndPress_AnimationEventHandler(); });
  ops.Register<PressController>(
      PressController::kEndPressAnimationEvent,
      [](PressController& p, const Arg&) { p.EndPressAnimation_AnimationEventHandler(); });
}

// The lights' clips switch their zone colliders.
void RegisterBindings(engine::AnimationBindings& bindings) {
  // Animated values are floats, so the switch needs a threshold: a curve going from 0 to 1 turns
  // the collider on once it reaches 0.5, and 0.49 still counts as off.
  bindings.Register<engine::BoxCollider>(
      "BoxCollider", "enabled", [](engine::BoxCollider& c, float v) { c.SetEnabled(v >= 0.5f); });
}

}  // namespace

// Each name repeats its class name as a separate literal, so renaming a class does not change the
// name it is registered under. A new component needs its header included above and a line here; a
// new operation on it also needs an entry in RegisterOperations.
void RegisterLevelsComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<BaseTrigger>("BaseTrigger");
  registry.Register<Level>("Level");
  registry.Register<TutorialLevel>("TutorialLevel");
  registry.Register<BonusLevel>("BonusLevel");
  registry.Register<MoneyShowerLevel>("MoneyShowerLevel");
  // LevelVisual, from the same header, has no line here because it is a plain value held by a
  // level, not a component.
  registry.Register<MeshesGroup>("MeshesGroup");
  registry.Register<GiftBox>("GiftBox");
  registry.Register<Mechanic>("Mechanic");
  registry.Register<TutorialMechanic>("TutorialMechanic");
  registry.Register<BonusMechanic>("BonusMechanic");
  registry.Register<MoneyShowerMechanic>("MoneyShowerMechanic");
  registry.Register<Obstacle>("Obstacle");
  registry.Register<Barrier>("Barrier");
  registry.Register<Hummock>("Hummock");
  registry.Register<BarrierPassTrigger>("BarrierPassTrigger");
  registry.Register<PileOfCashTrigger>("PileOfCashTrigger");
  registry.Register<Gate>("Gate");
  registry.Register<TruckStop>("TruckStop");
  registry.Register<SpeedUpTrigger>("SpeedUpTrigger");
  registry.Register<SwitchPathTrigger>("SwitchPathTrigger");
  registry.Register<StopBeforeSwitch>("StopBeforeSwitch");
  registry.Register<PauseAutoMoveTrigger>("PauseAutoMoveTrigger");
  registry.Register<TutorialCar>("TutorialCar");
  registry.Register<NPCPickupTrigger>("NPCPickupTrigger");
  registry.Register<NPCDropTrigger>("NPCDropTrigger");
  registry.Register<DialoguePanel>("DialoguePanel");
  registry.Register<NpcVisual>("NpcVisual");
  registry.Register<NpcController>("NpcController");
  registry.Register<NPCScreen>("NPCScreen");
  registry.Register<NPCDialogueController>("NPCDialogueController");
  registry.Register<NPCMinigame>("NPCMinigame");
  registry.Register<CustomEditorTrigger>("CustomEditorTrigger");
  registry.Register<GOCombine>("GOCombine");
  registry.Register<DynamicObstacleSpawner>("DynamicObstacleSpawner");
  registry.Register<DynamicObstacle>("DynamicObstacle");
  registry.Register<DynamicObstacleTrigger>("DynamicObstacleTrigger");
  registry.Register<RedLight>("RedLight");
  registry.Register<SetTrafficLight>("SetTrafficLight");
  registry.Register<Semafor>("Semafor");
  registry.Register<FrontObstacleTrigger>("FrontObstacleTrigger");
  registry.Register<MoneyShower>("MoneyShower");
  registry.Register<GameThemeController>("GameThemeController");
  registry.Register<ChristmasObjectsActivator>("ChristmasObjectsActivator");
  registry.Register<ChristmasGift>("ChristmasGift");
  registry.Register<CraneProgress>("CraneProgress");
  registry.Register<LiftingCrane>("LiftingCrane");
  registry.Register<Yardstick>("Yardstick");
  registry.Register<PressController>("PressController");
  registry.Register<PressCounter>("PressCounter");
  registry.Register<LocalWaypointPath>("LocalWaypointPath");
  registry.Register<LocalWaypointPoint>("LocalWaypointPoint");
  registry.Register<SceneSwitch>("SceneSwitch");
  // Likewise only the behaviour is registered from its header; LevelScenesModule is a plain class
  // with no engine base.
  registry.Register<SceneWithLevels>("SceneWithLevels");
  registry.Register<MainCameraController>("MainCameraController");
  registry.Register<CameraAxisMove>("CameraAxisMove");
  registry.Register<MakeScreenshots>("MakeScreenshots");
  registry.Register<GameController>("GameController");
  registry.Register<CheatsWindow>("CheatsWindow");
  registry.Register<DevelopmentOnly>("DevelopmentOnly");
  RegisterOperations(context.Get<engine::Operations>());
  RegisterBindings(context.Get<engine::AnimationBindings>());
}

}  // namespace towline
