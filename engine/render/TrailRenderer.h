// Trails: a flat ribbon along the path its object travelled, in world
// space, so moving or re-parenting the object later leaves the ribbon where
// it was drawn (marks stay where they were made).
//
// While `emitting`, each late update adds the object's position once it is
// at least `minVertexDistance` from the last point. Points older than
// `time` seconds of scaled time fade out of the tail (a time of 0 or less
// keeps none). The ribbon is `width` wide and lies across the direction of
// travel, facing the object's up axis; vertex colours run from `endColor`
// at the oldest point to `startColor` at the newest (use a transparent
// material for alpha).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  using Renderer::Renderer;

  float time = 5.0f;
  float width = 0.2f;
  float minVertexDistance = 0.1f;
  bool emitting = true;
  Color startColor = Color::White();
  Color endColor = Color::White();

  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const { return points_.at(static_cast<std::size_t>(index)).at; }
  void AddPosition(const Vector3& world);
  void Clear();

  void LateUpdate() override;
  const Mesh* drawnMesh() const override;
  Matrix4 drawMatrix() const override { return Matrix4(1.0f); }

  template <class V>
  void Visit(V& v) {
    Renderer::Visit(v);
    v.Field("time", time);
    v.Field("width", width);
    v.Field("minVertexDistance", minVertexDistance);
    v.Field("emitting", emitting);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
  }

 private:
  struct Point {
    Vector3 at;
    double born;
  };
  void Rebuild() const;

  std::vector<Point> points_;
  mutable std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>("Trail");
  mutable bool dirty_ = true;
  mutable float builtWidth_ = -1.0f;
  mutable Color builtStart_, builtEnd_;
};

}  // namespace engine
