// Registers the physics components with the data module's registry.
#pragma once

namespace engine {

class ComponentRegistry;

// BoxCollider, SphereCollider, RigidBody, ConfigurableJoint.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
