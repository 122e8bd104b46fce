/*
 * Binds the type name "ParticleSystem" to its class in the registry passed in.
 */
#include "engine/particles/ParticleComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

void RegisterParticleComponents(ComponentRegistry& registry) {
  registry.Register<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
