// Kept apart from the animation helpers: the render and animation headers
// are not meant to meet in one file.
#include "engine/render/Material.h"
#include "game/foundation/Extansions.h"

namespace towline {

void Extansions::SetDissolve(const std::shared_ptr<engine::Material>& material, bool isActive,
                             float duration) {
  if (!material) {
    return;
  }
  engine::Material& target = *material;
  auto& tweens = engine::TweenManager::Of(target.Ctx());
  tweens.Kill(target);
  engine::Ref<engine::Material> ref = target;
  tweens
      .To<float>(
          target, [ref] { return ref ? ref->GetFloat(engine::Material::kDissolve) : 0.0f; },
          [ref](const float& value) {
            if (ref) ref->SetFloat(engine::Material::kDissolve, value);
          },
          isActive ? 0.0f : 1.0f, duration)
      .SetEase(engine::Ease::Linear);
}

}  // namespace towline
