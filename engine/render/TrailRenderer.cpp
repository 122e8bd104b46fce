/*
 * Records where the object has been as timed points and builds a ribbon from them on demand. Each
 * late update drops old points before it may add a new one; changes to the points only set dirty_,
 * and the mesh is rebuilt when drawnMesh is next asked for.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/Transform.h"

namespace engine {

void TrailRenderer::AddPosition(const Vector3& world) {
  points_.push_back({world, Ctx().time().time()});
  dirty_ = true;
}

void TrailRenderer::Clear() {
  points_.clear();
  dirty_ = true;
}

void TrailRenderer::LateUpdate() {
  const double now = Ctx().time().time();
  // Points are stored in order of birth, so the first one still young enough ends the expired run.
  // With a time of 0 none qualifies and the whole trail goes.
  const auto expired = std::find_if(points_.begin(), points_.end(), [&](const Point& p) {
    return now - p.born < static_cast<double>(time);
  });
  if (expired != points_.begin()) {
    points_.erase(points_.begin(), expired);
    dirty_ = true;
  }
  if (!emitting || time <= 0.0f) {
    return;
  }
  const Vector3 here = transform().position();
  if (points_.empty() || math::Distance(points_.back().at, here) >= minVertexDistance) {
    AddPosition(here);
  }
}

const Mesh* TrailRenderer::drawnMesh() const {
  Rebuild();
  return mesh_.get();
}

void TrailRenderer::Rebuild() const {
  if (!dirty_ && width == builtWidth_ && startColor == builtStart_ && endColor == builtEnd_) {
    return;
  }
  dirty_ = false;
  builtWidth_ = width;
  builtStart_ = startColor;
  builtEnd_ = endColor;
  const std::size_t n = points_.size();
  // A single point has no direction, and n - 1 would divide by zero below.
  if (n < 2) {
    mesh_->Clear();
    return;
  }
  const Vector3 up = math::Normalize(transform().up());
  std::vector<Vertex> vs;
  vs.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    // The direction runs from the previous point to the next, clamped at the ends: with 3 points
    // the first uses 1 - 0, the middle 2 - 0 and the last 2 - 1.
    const Vector3 along = points_[std::min(i + 1, n - 1)].at - points_[i > 0 ? i - 1 : 0].at;
    // Right of the travel direction, seen from above.
    const Vector3 side = math::Normalize(math::Cross(up, along)) * (width * 0.5f);
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    const Color c = Color::LerpUnclamped(endColor, startColor, t);
    vs.push_back({points_[i].at - side, up, {0.0f, t}, c});
    vs.push_back({points_[i].at + side, up, {1.0f, t}, c});
  }
  std::vector<std::uint32_t> ts;
  ts.reserve((n - 1) * 6);
  for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(n); ++i) {
    // Each point owns two vertices, left then right. Segment 1 joins 2 and 3 to 4 and 5, as
    // triangles 2, 4, 5 and 2, 5, 3.
    const std::uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    ts.insert(ts.end(), {l0, l1, r1, l0, r1, r0});
  }
  mesh_->SetData(std::move(vs), std::move(ts));
}

}  // namespace engine
