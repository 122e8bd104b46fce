/*
 * Makes the two camera component types known to the registry under the names passed as strings
 * here.
 */
#include "engine/camera/CameraComponents.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/data/ComponentRegistry.h"

namespace engine {

void RegisterCameraComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<VirtualCamera>("VirtualCamera");
}

}  // namespace engine
