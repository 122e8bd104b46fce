/*
 * Ties each test component type to the name it is registered under in the context's component
 * registry.
 */
#include "game/testing/TestingComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/testing/CraneStarter.h"
#include "game/testing/RoadFixture.h"
#include "game/testing/ShopStarter.h"
#include "game/testing/TruckStarter.h"

namespace towline {

void RegisterTestingComponents(engine::Context& context) {
  auto& registry = context.Get<engine::ComponentRegistry>();
  // The names are plain strings, so renaming a class does not change the name it is registered
  // under.
  registry.Register<RoadFixture>("RoadFixture");
  registry.Register<CraneStarter>("CraneStarter");
  registry.Register<TruckStarter>("TruckStarter");
  registry.Register<ShopStarter>("ShopStarter");
}

}  // namespace towline
