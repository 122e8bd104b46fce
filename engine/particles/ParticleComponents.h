// Registers the particle components with the data module.
#pragma once

namespace engine {

class ComponentRegistry;

// ParticleSystem.
void RegisterParticleComponents(ComponentRegistry& registry);

}  // namespace engine
