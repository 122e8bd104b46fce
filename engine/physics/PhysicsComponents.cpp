/*
 * Registers the four concrete physics components, each under a string equal to its class name; the
 * Collider base is not registered.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<RigidBody>("RigidBody");
  registry.Register<ConfigurableJoint>("ConfigurableJoint");
}

}  // namespace engine
