/*
 * Keeps a ribbon mesh in step with the splines it follows. Update compares the settings, the
 * spline list and the splines' versions with the snapshot taken by the last Build; on a difference
 * Refresh rebuilds from empty, then raises OnRefresh. Build appends one ribbon per live spline of
 * positive length, all into shared vertex and index arrays.
 */
#include "engine/spline/SplineMeshGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"

namespace engine {

void SplineMeshGenerator::Awake() { createdFrame_ = Ctx().time().frameCount(); }

void SplineMeshGenerator::Update() {
  if (Ctx().time().frameCount() <= createdFrame_) return;
  if (NeedsBuild()) Refresh();
}

bool SplineMeshGenerator::NeedsBuild() {
  if (builds_ == 0 || builtWidth_ != width || builtDensity_ != segmentsPerUnit) return true;
  if (built_.size() != splines.size()) return true;
  // built_ and versions_ run parallel to splines. A dead reference compares as null, so a spline's
  // death causes one rebuild, which drops its ribbon.
  for (std::size_t i = 0; i < splines.size(); ++i) {
    Spline* s = splines[i].IsAlive() ? splines[i].Get() : nullptr;
    if (s != built_[i]) return true;
    if (s != nullptr && s->Version() != versions_[i]) return true;
  }
  return false;
}

void SplineMeshGenerator::Refresh() {
  Build();
  ++builds_;
  OnRefresh.Invoke();
}

void SplineMeshGenerator::Build() {
  mesh_ = SplineMeshData{};
  versions_.clear();
  built_.clear();
  builtWidth_ = width;
  builtDensity_ = segmentsPerUnit;
  for (const auto& ref : splines) {
    Spline* s = ref.IsAlive() ? ref.Get() : nullptr;
    built_.push_back(s);
    versions_.push_back(s != nullptr ? s->Version() : 0);
    if (s != nullptr && s->Length() > 0.0f) AddRibbon(*s);
  }
}

void SplineMeshGenerator::AddRibbon(Spline& spline) {
  const float length = spline.Length();
  // A length of 10.2 at density 1 gives 11 spans and so 12 cross-sections; a negative density
  // counts as 0 and leaves one span.
  const int spans =
      std::max(1, static_cast<int>(std::ceil(length * std::max(segmentsPerUnit, 0.0f))));
  const auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
  const Transform& self = transform();
  for (int i = 0; i <= spans; ++i) {
    const float percent = static_cast<float>(i) / static_cast<float>(spans);
    Vector3 p;
    Vector3 dir;
    Vector3 up;
    // The last cross-section of a closed spline takes its pose from the start so the seam meets,
    // while uv.y still reaches the full length.
    spline.Evaluate(spline.closed && i == spans ? 0.0f : percent, &p, &dir, &up);
    const Vector3 right = math::Normalize(math::Cross(up, dir));
    const float half = 0.5f * width * spline.EvaluateSize(percent);
    const Vector3 worldUp = up;
    for (int side = 0; side < 2; ++side) {
      const Vector3 v = p + right * (side == 0 ? -half : half);
      mesh_.vertices.push_back(self.InverseTransformPoint(v));
      mesh_.normals.push_back(math::Normalize(self.InverseTransformDirection(worldUp)));
      mesh_.uvs.emplace_back(static_cast<float>(side), percent * length);
    }
  }
  for (int i = 0; i < spans; ++i) {
    const std::uint32_t a = base + static_cast<std::uint32_t>(2 * i);
    // a: left, a+1: right, a+2: next left, a+3: next right.
    mesh_.indices.insert(mesh_.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
}

}  // namespace engine
