#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  sharedMesh_ = std::move(mesh);
  own_ = false;
}

Mesh& MeshFilter::mesh() {
  if (!own_) {
    sharedMesh_ = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
    own_ = true;
  }
  return *sharedMesh_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  shared_ = std::move(material);
  own_.reset();
}

const std::shared_ptr<Material>& Renderer::materialHandle() {
  if (!own_) {
    own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
    own_->name += " (Instance)";
  }
  return own_;
}

Material& Renderer::material() { return *materialHandle(); }

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  if (!material) {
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
  const auto* filter = GetComponent<MeshFilter>();
  return filter != nullptr ? filter->sharedMesh().get() : nullptr;
}

Bounds TransformBounds(const Bounds& local, const Matrix4& localToWorld) {
  const Vector3 lo = local.Min();
  const Vector3 hi = local.Max();
  Bounds out;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    const Vector3 p = math::MultiplyPoint(localToWorld, corner);
    if (i == 0) {
      out = Bounds(p, Vector3(0.0f));
    } else {
      out.Encapsulate(p);
    }
  }
  return out;
}

}  // namespace engine
