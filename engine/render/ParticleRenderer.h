// Draws the particle system on its object as camera-facing quads
// (billboards). The particle module keeps only play and emission state, so
// the look is made up here, the same for a given start every time: each of
// the `particleCount` particles of the current start leaves the object's
// position in its own direction within `spreadAngle` degrees of the
// object's up axis, at `startSpeed`, pulled down by `gravity`, for
// `lifetime` seconds (the system's duration when 0 or less), its size going
// from `startSize` to `endSize` and its colour from `startColor` to
// `endColor`. Particles are drawn in world space; a new particle renderer
// has an unlit, transparent white material of its own.
#pragma once

#include <memory>

#include "engine/render/MeshRenderer.h"

namespace engine {

class ParticleRenderer : public Renderer {
 public:
  explicit ParticleRenderer(GameObject& owner);

  float startSpeed = 3.0f;
  float spreadAngle = 30.0f;
  float gravity = 4.0f;
  float lifetime = 0.0f;
  float startSize = 0.3f;
  float endSize = 0.1f;
  Color startColor = Color::White();
  Color endColor{1.0f, 1.0f, 1.0f, 0.0f};

  void OnWillRenderView(const RenderView& view) override;
  const Mesh* drawnMesh() const override { return mesh_.get(); }
  Matrix4 drawMatrix() const override { return Matrix4(1.0f); }

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v.Field("startSpeed", startSpeed);
    v.Field("spreadAngle", spreadAngle);
    v.Field("gravity", gravity);
    v.Field("lifetime", lifetime);
    v.Field("startSize", startSize);
    v.Field("endSize", endSize);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
  }

 private:
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>("Particles");
};

}  // namespace engine
