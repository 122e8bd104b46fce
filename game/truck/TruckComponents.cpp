#include "game/truck/TruckComponents.h"

#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "game/truck/DriveFixture.h"
#include "game/truck/WaySelectModule.h"

namespace towline {
namespace {

using Arg = engine::Argument;

float FloatOf(const Arg& a) {
  if (const float* f = std::get_if<float>(&a)) return *f;
  if (const int* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  return 0.0f;
}

int IntOf(const Arg& a) {
  if (const int* i = std::get_if<int>(&a)) return *i;
  if (const float* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  return 0;
}

bool BoolOf(const Arg& a) {
  const bool* b = std::get_if<bool>(&a);
  return b != nullptr && *b;
}

void RegisterDriveOperations(engine::Operations& ops) {
  using Call = void (*)(SplineMoveModule&, const Arg&);
  const std::pair<const char*, Call> calls[] = {
      {"StartMove", [](SplineMoveModule& m, const Arg&) { m.StartMove(); }},
      {"StopMove", [](SplineMoveModule& m, const Arg& a) { m.StopMove(BoolOf(a)); }},
      {"StopNotPlayerAction", [](SplineMoveModule& m, const Arg&) { m.StopNotPlayerAction(); }},
      {"StartAutoMove", [](SplineMoveModule& m, const Arg&) { m.StartAutoMove(); }},
      {"StopAutoMove", [](SplineMoveModule& m, const Arg&) { m.StopAutoMove(); }},
      {"PauseAutoMove", [](SplineMoveModule& m, const Arg&) { m.PauseAutoMove(); }},
      {"ContinueAutoMove", [](SplineMoveModule& m, const Arg&) { m.ContinueAutoMove(); }},
      {"ForceStop", [](SplineMoveModule& m, const Arg&) { m.ForceStop(); }},
      {"DisallowMove", [](SplineMoveModule& m, const Arg&) { m.DisallowMove(); }},
      {"AllowMove", [](SplineMoveModule& m, const Arg&) { m.AllowMove(); }},
      {"FlyAway", [](SplineMoveModule& m, const Arg&) { m.FlyAway(nullptr); }},
      {"SetMaxSpeed", [](SplineMoveModule& m, const Arg& a) { m.SetMaxSpeed(FloatOf(a)); }},
      {"SetMaxSpeedMultiplicator",
       [](SplineMoveModule& m, const Arg& a) { m.SetMaxSpeedMultiplicator(FloatOf(a)); }},
  };
  for (const auto& [name, call] : calls) {
    ops.Register<DriveFixture>(name, [call](DriveFixture& f, const Arg& a) { call(f.Drive(), a); });
  }
  ops.Register<DriveFixture>("Init", [](DriveFixture& f, const Arg&) { f.Init(); });
}

}  // namespace

void RegisterTruckComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  registry.Register<WaySelectModule>("WaySelectModule");
  registry.Register<DriveFixture>("DriveFixture");

  auto& ops = context.Get<engine::Operations>();
  ops.Register<WaySelectModule>("SetWayIndex",
                                [](WaySelectModule& w, const Arg& a) { w.SetWayIndex(IntOf(a)); });
  RegisterDriveOperations(ops);
}

}  // namespace towline
