/*
 * Resolves which mesh and material a renderer draws, and makes private copies on first request.
 * Both setters for shared assets end private ownership, so the next mesh() or material() call
 * copies the new asset. Drawing reads go through drawnMesh() and drawnMaterial(), which make no
 * copies.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  sharedMesh_ = std::move(mesh);
  own_ = false;
}

Mesh& MeshFilter::mesh() {
  if (!own_) {
    sharedMesh_ =
        sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_.Get()) : std::make_shared<Mesh>();
    own_ = true;
  }
  return *sharedMesh_.Get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  shared_ = std::move(material);
  own_.reset();
}

const std::shared_ptr<Material>& Renderer::materialHandle() {
  // Copies once; later calls return the same handle. With no shared material, a default white one
  // is made in this renderer's context.
  if (!own_) {
    own_ = shared_ ? std::make_shared<Material>(*shared_.Get()) : std::make_shared<Material>(Ctx());
    own_->name += " (Instance)";
  }
  return own_;
}

Material& Renderer::material() { return *materialHandle(); }

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  if (!material) {
    // Null drops the own material, so the shared one is drawn again.
    own_.reset();
    return;
  }
  own_ = std::move(material);
}

Color Renderer::color() const {
  const Material* m = drawnMaterial();
  return m != nullptr ? m->color : Color::White();
}

Bounds Renderer::bounds() const {
  const Mesh* m = drawnMesh();
  if (m == nullptr) {
    return Bounds(transform().position(), Vector3(0.0f));
  }
  return TransformBounds(m->bounds(), drawMatrix());
}

Matrix4 Renderer::drawMatrix() const { return transform().localToWorldMatrix(); }

const Mesh* MeshRenderer::drawnMesh() const {
  const MeshFilter* filter = filter_.Get();
  // Looks again on the first call, after the filter dies, and on each call while none is found.
  if (filter == nullptr || !filter->IsAlive()) {
    filter_ = GetComponent<MeshFilter>();
    filter = filter_.Get();
  }
  return filter != nullptr ? filter->sharedMesh().get() : nullptr;
}

Bounds TransformBounds(const Bounds& local, const Matrix4& localToWorld) {
  // The box around the moved corners, without moving all eight: each world
  // half extent is the sum of the absolute matrix entries times the local
  // ones (Arvo).
  Bounds out;
  // The centre moves as a point, with translation; the extents take none. Extents (1, 2, 3) turned
  // 90 degrees about Y become (3, 2, 1).
  out.center = math::MultiplyPoint(localToWorld, local.center);
  for (int row = 0; row < 3; ++row) {
    float e = 0.0f;
    for (int col = 0; col < 3; ++col) {
      e += std::fabs(localToWorld[col][row]) * local.extents[col];
    }
    out.extents[row] = e;
  }
  return out;
}

}  // namespace engine
