#include "game/levels/LevelsComponents.h"

#include <variant>

#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "game/levels/BaseTrigger.h"
#include "game/levels/CustomEditorTrigger.h"
#include "game/levels/ObjectsActivator.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SpeedUpTrigger.h"
#include "game/levels/StopBeforeSwitch.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"

namespace towline {
namespace {

using Arg = engine::Argument;

bool FlagOf(const Arg& a) {
  const bool* b = std::get_if<bool>(&a);
  return b != nullptr && *b;
}

void RegisterOperations(engine::Operations& ops) {
  ops.Register<Obstacle>("Hit", [](Obstacle& o, const Arg&) { o.Hit(); });
  ops.Register<Barrier>("Open", [](Barrier& b, const Arg& a) { b.Open(FlagOf(a)); });
  ops.Register<SwitchPathTrigger>("Deactivate",
                                  [](SwitchPathTrigger& t, const Arg&) { t.Deactivate(); });
  ops.Register<StopBeforeSwitch>("Activate", [](StopBeforeSwitch& s, const Arg&) { s.Activate(); });
  ops.Register<StopBeforeSwitch>("Trigger", [](StopBeforeSwitch& s, const Arg&) { s.Trigger(); });
  ops.Register<PauseAutoMoveTrigger>(
      "SetActive", [](PauseAutoMoveTrigger& p, const Arg& a) { p.SetActive(FlagOf(a)); });
  ops.Register<TutorialCar>("SetActiveCarTrigger",
                            [](TutorialCar& t, const Arg& a) { t.SetActiveCarTrigger(FlagOf(a)); });
}

}  // namespace

void RegisterLevelsComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<BaseTrigger>("BaseTrigger");
  registry.Register<Obstacle>("Obstacle");
  registry.Register<Barrier>("Barrier");
  registry.Register<Hummock>("Hummock");
  registry.Register<SpeedUpTrigger>("SpeedUpTrigger");
  registry.Register<SwitchPathTrigger>("SwitchPathTrigger");
  registry.Register<StopBeforeSwitch>("StopBeforeSwitch");
  registry.Register<PauseAutoMoveTrigger>("PauseAutoMoveTrigger");
  registry.Register<TutorialCar>("TutorialCar");
  registry.Register<NPCPickupTrigger>("NPCPickupTrigger");
  registry.Register<NPCDropTrigger>("NPCDropTrigger");
  registry.Register<CustomEditorTrigger>("CustomEditorTrigger");
  registry.Register<GOCombine>("GOCombine");
  RegisterOperations(context.Get<engine::Operations>());
}

}  // namespace towline
