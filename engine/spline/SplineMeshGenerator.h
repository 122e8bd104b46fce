// A road ribbon along one or more splines: for each spline, cross-sections
// `segmentsPerUnit` per metre of length (at least one span), each two
// vertices `width` apart (times the spline's size there) across the spline's
// direction, square to its up. Vertices are in the generator object's space;
// uv.x runs 0..1 across, uv.y is the distance along. Two triangles per span,
// wound clockwise seen from above (the engine's left-handed front face).
//
// It builds on the frame after it is created, and again on the first frame
// that finds one of its splines rebuilt or a setting changed; `Refresh`
// rebuilds at once. OnRefresh follows every build.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"

namespace engine {

struct SplineMeshData {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<std::uint32_t> indices;
};

class SplineMeshGenerator : public Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<Ref<Spline>> splines;
  float width = 4.0f;
  float segmentsPerUnit = 1.0f;

  Event<> OnRefresh;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("splines", splines);
    v.Field("width", width);
    v.Field("segmentsPerUnit", segmentsPerUnit);
  }

  void Awake() override;
  void Update() override;

  void Refresh();
  const SplineMeshData& mesh() const { return mesh_; }
  int RefreshCount() const { return builds_; }

 private:
  bool NeedsBuild();
  void Build();
  void AddRibbon(Spline& spline);

  SplineMeshData mesh_;
  std::vector<std::uint64_t> versions_;
  std::vector<const Spline*> built_;
  float builtWidth_ = 0.0f;
  float builtDensity_ = 0.0f;
  std::int64_t createdFrame_ = 0;
  int builds_ = 0;
};

}  // namespace engine
