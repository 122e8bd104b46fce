// Registers the camera components with the data module's registry.
#pragma once

namespace engine {

class ComponentRegistry;

// Camera, VirtualCamera.
void RegisterCameraComponents(ComponentRegistry& registry);

}  // namespace engine
