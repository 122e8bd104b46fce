/*
 * Answers bounding box, overlap and ray questions for world-space spheres and oriented boxes.
 * Boxes are handled by projecting onto their axes, which must be unit length and perpendicular,
 * with half sizes that are not negative. Shapes that just touch count as overlapping, while a ray
 * starting on or inside a surface gets no hit.
 */
#include "engine/physics/CollisionGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kParallelEpsilon = 1e-6f;

// A view that refers to a WorldShape's members without copying them, so it must not outlive that
// shape.
struct Obb {
  const Vector3& center;
  const Vector3* axis;
  const Vector3& half;
};

Vector3 ClosestOnObb(const Obb& o, const Vector3& p) {
  const Vector3 d = p - o.center;
  Vector3 q = o.center;
  for (int i = 0; i < 3; ++i) {
    // With a half size of 1, a point 3 along the axis is clamped to 1 and one at 0.4 keeps its
    // place, so a point inside the box comes back as itself.
    const float t = std::clamp(glm::dot(d, o.axis[i]), -o.half[i], o.half[i]);
    q += o.axis[i] * t;
  }
  return q;
}

// Separating-axis test of two oriented boxes (face axes, then edge pairs).
bool ObbOverlap(const Obb& a, const Obb& b) {
  float r[3][3];
  float ar[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axis[i], b.axis[j]);
      // When two edges are nearly parallel their cross product is almost zero and both sides of
      // the edge test vanish; the small addition keeps rounding from reporting a false gap.
      ar[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
    }
  }
  const Vector3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb = b.half[0] * ar[i][0] + b.half[1] * ar[i][1] + b.half[2] * ar[i][2];
    if (std::fabs(t[i]) > a.half[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = a.half[0] * ar[0][j] + a.half[1] * ar[1][j] + a.half[2] * ar[2][j];
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + b.half[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = a.half[i1] * ar[i2][j] + a.half[i2] * ar[i1][j];
      const float rb = b.half[j1] * ar[i][j2] + b.half[j2] * ar[i][j1];
      // The centre offset along the cross product of a's axis i and b's axis j. That axis is not
      // normalised, which is harmless because ra and rb carry the same scale.
      const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tl) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

Aabb BoundingBoxOf(const WorldShape& s) {
  if (s.sphere) {
    return {s.center - Vector3(s.radius), s.center + Vector3(s.radius)};
  }
  Vector3 extent(0.0f);
  for (int i = 0; i < 3; ++i) {
    // Each box axis adds its reach along the world axes: a square with half size 1 turned by 45
    // degrees reaches 0.707 + 0.707, about 1.414.
    extent += glm::abs(s.axis[i]) * s.half[i];
  }
  return {s.center - extent, s.center + extent};
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (a.sphere && b.sphere) {
    const Vector3 d = a.center - b.center;
    const float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
  }
  if (a.sphere != b.sphere) {
    const WorldShape& s = a.sphere ? a : b;
    const WorldShape& o = a.sphere ? b : a;
    const Vector3 q = ClosestOnObb({o.center, o.axis, o.half}, s.center);
    const Vector3 d = q - s.center;
    return glm::dot(d, d) <= s.radius * s.radius;
  }
  return ObbOverlap({a.center, a.axis, a.half}, {b.center, b.axis, b.half});
}

bool RaycastShape(const WorldShape& s, const Ray& ray, float maxDistance, ShapeHit& hit) {
  if (s.sphere) {
    const Vector3 m = ray.origin - s.center;
    const float c = glm::dot(m, m) - s.radius * s.radius;
    if (c <= 0.0f) return false;  // origin inside
    const float b = glm::dot(m, ray.direction);
    // Solves t*t + 2*b*t + c = 0, which holds only for a unit direction. From 5 away, aimed at the
    // centre of a sphere of radius 1, b is -5, c is 24 and disc is 1, so the entry is at 5 - 1 =
    // 4.
    const float disc = b * b - c;
    if (b > 0.0f || disc < 0.0f) return false;
    const float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    hit.distance = std::max(t, 0.0f);
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = math::Normalize(hit.point - s.center);
    return true;
  }
  const Vector3 rel = ray.origin - s.center;
  float lo = -kFarDistance;
  float hi = kFarDistance;
  int entryAxis = -1;
  float entrySign = 1.0f;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const float o = glm::dot(rel, s.axis[i]);
    const float d = glm::dot(ray.direction, s.axis[i]);
    if (std::fabs(o) > s.half[i]) inside = false;
    // A ray parallel to these faces never crosses them, so it misses when it starts outside the
    // slab and otherwise puts no limit on the distance.
    if (std::fabs(d) < kParallelEpsilon) {
      if (std::fabs(o) > s.half[i]) return false;
      continue;
    }
    float t1 = (-s.half[i] - o) / d;
    float t2 = (s.half[i] - o) / d;
    float sign = -1.0f;
    if (t1 > t2) {
      std::swap(t1, t2);
      // The ray runs against the axis and enters by the positive face. With o = 5, half size 1 and
      // d = -1, the crossings 6 and 4 are swapped, giving entry at 4 and a normal along +axis.
      sign = 1.0f;
    }
    if (t1 > lo) {
      lo = t1;
      entryAxis = i;
      entrySign = sign;
    }
    hi = std::min(hi, t2);
    if (lo > hi) return false;
  }
  // For an origin outside the box, a negative lo means the box lies behind the ray.
  if (inside || entryAxis < 0 || lo < 0.0f || lo > maxDistance) return false;
  hit.distance = lo;
  hit.point = ray.GetPoint(lo);
  hit.normal = s.axis[entryAxis] * entrySign;
  return true;
}

}  // namespace engine
