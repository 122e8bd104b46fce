#include "engine/camera/CameraComponents.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/data/ComponentRegistry.h"

template <>
struct engine::EnumNames<engine::BindingMode> {
  static constexpr EnumName<BindingMode> values[] = {
      {BindingMode::WorldSpace, "WorldSpace"},
      {BindingMode::LockToTargetWithWorldUp, "LockToTargetWithWorldUp"},
      {BindingMode::LockToTarget, "LockToTarget"}};
};

namespace engine {

void RegisterCameraComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<VirtualCamera>("VirtualCamera");
}

}  // namespace engine
