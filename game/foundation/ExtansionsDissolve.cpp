// Kept apart from the animation helpers: the render and animation headers
// cannot meet in one file (both declare engine::WrapMode).
#include <map>

#include "engine/render/Material.h"
#include "game/foundation/Extansions.h"

namespace towline {
namespace {

struct DissolveTweens : engine::Service {
  explicit DissolveTweens(engine::Context&) {}
  std::map<const engine::Material*, engine::TweenRef> running;
};

}  // namespace

void Extansions::SetDissolve(const std::shared_ptr<engine::Material>& material, bool isActive,
                             float duration) {
  engine::Context* context = CurrentContext();
  if (!material || context == nullptr) {
    return;
  }
  auto& state = context->Get<DissolveTweens>();
  // Forget finished tweens of any material, then kill this one's.
  std::erase_if(state.running, [](const auto& entry) { return !entry.second.IsActive(); });
  if (auto it = state.running.find(material.get()); it != state.running.end()) {
    it->second.Kill(false);
    state.running.erase(it);
  }
  std::weak_ptr<engine::Material> weak = material;
  engine::Tweener<float> tween = engine::TweenManager::Of(*context).To<float>(
      [weak] {
        auto m = weak.lock();
        return m ? m->GetFloat(engine::Material::kDissolve) : 0.0f;
      },
      [weak](const float& value) {
        if (auto m = weak.lock()) m->SetFloat(engine::Material::kDissolve, value);
      },
      isActive ? 0.0f : 1.0f, duration);
  tween.SetEase(engine::Ease::Linear);
  state.running[material.get()] = tween;
}

}  // namespace towline
