/*
 * Makes the truck's component classes known by name and ties named operations to their methods.
 * RegisterTruckComponents draws the registries from the context and passes them to one helper for
 * each group. An operation receives its target component and one variant argument, which FloatOf,
 * IntOf or BoolOf turns into the type the method takes. Those converters give a zero or false
 * value for a type they don't handle, so a call with an unsuitable argument still reaches its
 * method.
 */
#include "game/truck/TruckComponents.h"

#include "engine/core/Operations.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "game/truck/BaseWheel.h"
#include "game/truck/CarButton.h"
#include "game/truck/CarIcon.h"
#include "game/truck/CarSkin.h"
#include "game/truck/CarVisualModule.h"
#include "game/truck/CarsStack.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/CollectebleTruck.h"
#include "game/truck/DeformablePart.h"
#include "game/truck/LocalPress.h"
#include "game/truck/LookAtCamera.h"
#include "game/truck/PlayerController.h"
#include "game/truck/PlayerCounter.h"
#include "game/truck/PlayerSkin.h"
#include "game/truck/RvCharAnimator.h"
#include "game/truck/TriggerModule.h"
#include "game/truck/WaySelectModule.h"

namespace towline {
namespace {

using Arg = engine::Argument;

// Accepts a whole number where a fraction is expected, so data holding 3 gives 3.0. Any other
// alternative of the variant, a bool included, gives 0.
float FloatOf(const Arg& a) {
  if (const float* f = std::get_if<float>(&a)) return *f;
  if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  return 0.0f;
}

// A float loses its fraction towards zero: 2.9 gives 2 and -1.5 gives -1. The float has to fit an
// int. Other alternatives give 0.
int IntOf(const Arg& a) {
  if (const int* i = std::get_if<int>(&a)) return *i;
  if (const float* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  return 0;
}

// Numbers are not converted here: an int 1 gives false, and only a bool holding true gives true.
bool BoolOf(const Arg& a) {
  const bool* b = std::get_if<bool>(&a);
  return b != nullptr && *b;
}

// The drive's operations on the truck. The truck's own allow, disallow, halt
// and fly-back (which also end a timed stop) and top speed (which the engine
// sound shares) stand for the drive's.
void RegisterDriveOperations(engine::Operations& ops) {
  using Call = void (*)(SplineMoveModule&, const Arg&);
  // The lambdas capture nothing, so they convert to the plain function pointer `Call` and fit in
  // one table. Those that need no argument still take it, to share that signature.
  const std::pair<const char*, Call> calls[] = {
      {"StartMove", [](SplineMoveModule& m, const Arg&) { m.StartMove(); }},
      {"StopMove", [](SplineMoveModule& m, const Arg& a) { m.StopMove(BoolOf(a)); }},
      {"StopNotPlayerAction", [](SplineMoveModule& m, const Arg&) { m.StopNotPlayerAction(); }},
      {"StartAutoMove", [](SplineMoveModule& m, const Arg&) { m.StartAutoMove(); }},
      {"StopAutoMove", [](SplineMoveModule& m, const Arg&) { m.StopAutoMove(); }},
      {"PauseAutoMove", [](SplineMoveModule& m, const Arg&) { m.PauseAutoMove(); }},
      {"ContinueAutoMove", [](SplineMoveModule& m, const Arg&) { m.ContinueAutoMove(); }},
      {"SetMaxSpeedMultiplicator",
       [](SplineMoveModule& m, const Arg& a) { m.SetMaxSpeedMultiplicator(FloatOf(a)); }},
  };
  // The pointer is copied into the lambda because `calls` ends with this function, while the
  // operation is run later. Drive() is likewise asked at each call and not at registration, so the
  // operation acts on the drive of whichever truck it is given.
  for (const auto& [name, c] : calls) {
    ops.Register<PlayerController>(
        name, [call = c](PlayerController& t, const Arg& a) { call(t.Drive(), a); });
  }
}

// These names and the drive's table are registered for the same type, PlayerController. No name is
// in both, so each one leads to a single method; keep it so when adding to either list.
void RegisterTruckOperations(engine::Operations& ops) {
  RegisterDriveOperations(ops);
  ops.Register<PlayerController>("AllowMove",
                                 [](PlayerController& t, const Arg&) { t.AllowMove(); });
  ops.Register<PlayerController>("DisallowMove",
                                 [](PlayerController& t, const Arg&) { t.DisallowMove(); });
  // Goes to the truck's own setter and not through Drive(), unlike the multiplicator in the
  // drive's table. An argument that is not a number sets a top speed of 0.
  ops.Register<PlayerController>(
      "SetMaxSpeed", [](PlayerController& t, const Arg& a) { t.SetMaxSpeed(FloatOf(a)); });
  ops.Register<PlayerController>("ForceStop",
                                 [](PlayerController& t, const Arg&) { t.ForceStop(); });
  ops.Register<PlayerController>("FlyAway", [](PlayerController& t, const Arg&) { t.FlyAway(); });
  // An argument that is not a bool is passed on as false.
  ops.Register<PlayerController>("GameOver",
                                 [](PlayerController& t, const Arg& a) { t.GameOver(BoolOf(a)); });
  // An argument that is not a number asks for skin id 0.
  ops.Register<PlayerController>("SetSkin",
                                 [](PlayerController& t, const Arg& a) { t.SetSkin(IntOf(a)); });
  ops.Register<PlayerController>("PlayUpgradeSpeedPS",
                                 [](PlayerController& t, const Arg&) { t.PlayUpgradeSpeedPS(); });
  ops.Register<PlayerController>(
      "PlayUpgradeCapacityPS", [](PlayerController& t, const Arg&) { t.PlayUpgradeCapacityPS(); });
  ops.Register<PlayerController>("Save", [](PlayerController& t, const Arg&) { t.Save(); });
}

// Each string repeats its class's spelling exactly, odd ones such as "CollectebleTruck" included.
// Scene data refers to these strings, so a class may be renamed freely but its string must stay as
// the data has it.
void RegisterCarComponents(engine::ComponentRegistry& registry) {
  registry.Register<LookAtCamera>("LookAtCamera");
  registry.Register<LookAtCameraWithConstrains>("LookAtCameraWithConstrains");
  registry.Register<PlayerMoneyCounter>("PlayerMoneyCounter");
  registry.Register<DamageCoast>("DamageCoast");
  registry.Register<AdditionalHeightObject>("AdditionalHeightObject");
  registry.Register<CarIcon>("CarIcon");
  registry.Register<BaseWheel>("BaseWheel");
  registry.Register<PlayerProgress>("PlayerProgress");
  registry.Register<PassBarrierProgress>("PassBarrierProgress");
  registry.Register<LocalPress>("LocalPress");
  registry.Register<LocalPressPart>("LocalPressPart");
  registry.Register<DeformablePart>("DeformablePart");
  registry.Register<ImpactDeformable>("ImpactDeformable");
  registry.Register<CarSkin>("CarSkin");
  registry.Register<CarVisualModule>("CarVisualModule");
  registry.Register<CollectableCar>("CollectableCar");
  registry.Register<CollectebleTruck>("CollectebleTruck");
  registry.Register<PlayerBody>("PlayerBody");
  registry.Register<TruckBody>("TruckBody");
  registry.Register<MoneyInBody>("MoneyInBody");
  registry.Register<CarButton>("CarButton");
  registry.Register<RvCharAnimator>("RvCharAnimator");
}

void RegisterStackComponents(engine::ComponentRegistry& registry) {
  registry.Register<CarsStack>("CarsStack");
  registry.Register<StackCounter>("StackCounter");
  registry.Register<TriggerModule>("TriggerModule");
  registry.Register<CarCollectTriggerModule>("CarCollectTriggerModule");
}

// Takes the whole context because skins need two registries: the instances' parts are components,
// while the catalogue is an asset.
void RegisterSkinComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<SkinBody>("SkinBody");
  registry.Register<SkinWheels>("SkinWheels");
  registry.Register<WheelController>("WheelController");
  registry.Register<Trail>("Trail");
  // The catalogue goes to the asset registry, which is where the AssetRef in VisualModule points.
  context.Get<engine::AssetRegistry>().RegisterType<PlayerSkinsSO>("PlayerSkinsSO");
}

// The target type is part of each registration, so these operations act on a car, a barrier
// progress or a counter and not on the truck.
void RegisterCarOperations(engine::Operations& ops) {
  ops.Register<CollectableCar>("ShowRvForUnlimitedCapacity", [](CollectableCar& c, const Arg&) {
    c.ShowRvForUnlimitedCapacity();
  });
  ops.Register<CollectableCar>("DeformCar",
                               [](CollectableCar& c, const Arg& a) { c.DeformCar(FloatOf(a)); });
  ops.Register<PassBarrierProgress>(
      "EmptyProgress", [](PassBarrierProgress& p, const Arg& a) { p.EmptyProgress(BoolOf(a)); });
  ops.Register<PlayerCounter>("SetActive",
                              [](PlayerCounter& c, const Arg& a) { c.SetActive(BoolOf(a)); });
}

}  // namespace

// The context must already be able to supply the component registry, the asset registry and the
// operations, since each is fetched here or in a helper.
void RegisterTruckComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<WaySelectModule>("WaySelectModule");
  registry.Register<PlayerController>("PlayerController");
  RegisterCarComponents(registry);
  RegisterStackComponents(registry);
  RegisterSkinComponents(context);

  auto& ops = context.Get<engine::Operations>();
  ops.Register<WaySelectModule>("SetWayIndex",
                                [](WaySelectModule& w, const Arg& a) { w.SetWayIndex(IntOf(a)); });
  RegisterTruckOperations(ops);
  RegisterCarOperations(ops);
}

}  // namespace towline
