// The helpers that need the render module.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/foundation/Extansions.h"

namespace towline {

void Extansions::SetDissolve(const std::shared_ptr<engine::Material>& material, bool isActive,
                             float duration) {
  if (!material) {
    return;
  }
  engine::Material& target = *material;
  auto& tweens = engine::TweenManager::Of(target.Ctx());
  // Must come before the new tween is made: it targets the same material, so a later Kill would
  // end it as well.
  tweens.Kill(target);
  engine::Ref<engine::Material> ref = target;
  tweens
      .To<float>(
          target, [ref] { return ref ? ref->GetFloat(engine::Material::kDissolve) : 0.0f; },
          [ref](const float& value) {
            // The ref is tested on each call because the tween outlasts this function and the
            // caller's pointer.
            if (ref) ref->SetFloat(engine::Material::kDissolve, value);
          },
          isActive ? 0.0f : 1.0f, duration)
      .SetEase(engine::Ease::Linear);
}

// Copies positions and indices into plain vectors for the other overload, which does the sum and
// checks the index range.
float Extansions::Volume(const engine::Mesh& mesh) {
  std::vector<engine::Vector3> vertices;
  vertices.reserve(mesh.vertices().size());
  for (const engine::Vertex& v : mesh.vertices()) vertices.push_back(v.position);
  std::vector<int> triangles;
  triangles.reserve(mesh.triangles().size());
  // An index beyond the int range turns negative here, and the other overload rejects it by
  // throwing.
  for (std::uint32_t i : mesh.triangles()) triangles.push_back(static_cast<int>(i));
  return Volume(vertices, triangles);
}

}  // namespace towline
