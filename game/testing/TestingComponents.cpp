#include "game/testing/TestingComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "game/testing/RoadFixture.h"

namespace towline {

void RegisterTestingComponents(engine::Context& context) {
  context.Get<engine::ComponentRegistry>().Register<RoadFixture>("RoadFixture");
}

}  // namespace towline
