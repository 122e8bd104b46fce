/*
 * Vector, quaternion, matrix, colour and box arithmetic, written as functions that keep no state
 * between calls; only the Bounds mutators change their object. Normalize is the common guard: it
 * returns an exact zero vector for input too short to have a direction, and AngleAxis,
 * LookRotation and FromToRotation compare against that zero to fall back to the identity.
 * RotateTowards relies in the same way on Angle returning exactly 0 for rotations that nearly
 * coincide. Bounds stores centre and extents, tests against the derived Min and Max corners, and
 * grows by rebuilding both fields through SetMinMax.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {
namespace math {

Vector3 Normalize(const Vector3& v) {
  const float len = Magnitude(v);
  // The negated test also catches a NaN length, for which a plain `len <= kNormalizeEpsilon` would
  // be false and let the division run.
  if (!(len > kNormalizeEpsilon)) {
    return Vector3(0.0f);
  }
  return v / len;
}

Vector2 Normalize(const Vector2& v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(len > kNormalizeEpsilon)) {
    return Vector2(0.0f);
  }
  return v / len;
}

float Magnitude(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  t = Clamp01(t);
  return a + (b - a) * t;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float len = Magnitude(v);
  // The second test keeps a zero vector away from the division even when maxLength is negative.
  if (len <= maxLength || len <= 0.0f) {
    return v;
  }
  return v * (maxLength / len);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  const Vector3 d = target - current;
  const float len = Magnitude(d);
  // Returning the target itself avoids overshoot and rounding drift, so repeated steps arrive
  // exactly. The zero test prevents 0/0 when maxDelta is negative.
  if (len <= maxDelta || len == 0.0f) {
    return target;
  }
  return current + d / len * maxDelta;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
  const float sq = Dot(normal, normal);
  if (sq < std::numeric_limits<float>::epsilon()) {
    return v;
  }
  // Dividing by the squared length lets the normal have any usable length. For v = (1, 2, 3) and
  // normal = (0, 2, 0), both dots are 4, so (0, 2, 0) is removed and (1, 0, 3) remains.
  return v - normal * (Dot(v, normal) / sq);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Also works for a descending range: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75. Equal ends have
// no defined fraction and give 0.
float InverseLerp(float a, float b, float v) {
  if (a == b) {
    return 0.0f;
  }
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) {
    return target;
  }
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat360(float degrees) {
  if (!std::isfinite(degrees)) {
    return 0.0f;
  }
  float r = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 and is shifted here to 270.
  if (r < 0.0f) {
    r += 360.0f;
  }
  // fmod of a tiny negative value can round up to exactly 360.
  return r >= 360.0f ? 0.0f : r;
}

// Signed shortest turn in (-180, 180]. From 350 to 10 the difference -340 wraps to 20; from 10 to
// 350 it is 340, which becomes -20. An exact half turn stays +180.
float DeltaAngle(float from, float to) {
  float d = Repeat360(to - from);
  if (d > 180.0f) {
    d -= 360.0f;
  }
  return d;
}

bool Approximately(float a, float b) {
  const float scale = std::max(std::fabs(a), std::fabs(b));
  // The tolerance grows with the larger operand, about 0.001 near 1000, while the epsilon floor
  // takes over for small values so that comparisons with zero still work.
  return std::fabs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::epsilon() * 8.0f);
}

Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = Normalize(axis);
  if (n == Vector3(0.0f)) {
    return Identity();
  }
  // Quaternions store half the angle: 90 degrees about Up gives w and y of about 0.7071.
  const float half = degrees * kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return Quaternion(std::cos(half), n.x * s, n.y * s, n.z * s);
}

Quaternion Euler(float x, float y, float z) {
  // Z first, then X, then Y.
  return AngleAxis(y, Up()) * AngleAxis(x, Right()) * AngleAxis(z, Forward());
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 ToEuler(const Quaternion& qIn) {
  const Quaternion q = glm::normalize(qIn);
  // Rotation matrix entries of R = Ry * Rx * Rz.
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);  // row 1, col 2
  // This entry equals -sin(x). Rounding can push it just past 1, where asin would return NaN,
  // hence the clamp.
  const float sx = Clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  if (std::fabs(sx) < 0.9999999f) {
    const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    // Both arguments carry the same factor cos(x), which is not negative because asin keeps x
    // within ±90 degrees, so it cancels out of the angle.
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    // Only a combination of yaw and roll can be recovered here. At x = 90, yaw 50 with roll 20
    // reads back as about yaw 30 with roll 0, which is the same rotation.
    y = std::atan2(-m20, m00);
    z = 0.0f;
  }
  return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
  const Vector3 f = Normalize(forwardIn);
  if (f == Vector3(0.0f)) {
    return Identity();
  }
  Vector3 r = Normalize(Cross(upIn, f));
  if (r == Vector3(0.0f)) {
    // Up parallel to forward: pick any perpendicular axis.
    r = Normalize(Cross(std::fabs(f.y) < 0.9f ? Up() : Right(), f));
  }
  const Vector3 u = Cross(f, r);
  glm::mat3 m;
  // GLM matrices are indexed by column, so these are the images of +X, +Y and +Z.
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // The cut-off makes rotations within roughly 0.16 degrees count as equal, and RotateTowards then
  // snaps to its goal.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) {
    return to;
  }
  // The fraction of the arc to cover: 30 degrees allowed out of 90 gives one third, and the cap at
  // 1 prevents overshoot.
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Normalize(from);
  const Vector3 b = Normalize(to);
  if (a == Vector3(0.0f) || b == Vector3(0.0f)) {
    return Identity();
  }
  // glm::rotation expects unit vectors, hence the normalised copies.
  return glm::rotation(a, b);
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4 m = glm::mat4_cast(rotation);
  // Scaling the columns builds R * S, so a point is scaled first, then rotated, then moved.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1.0f);
  return m;
}

// w = 1 picks up the translation column, whereas the w = 0 in MultiplyVector leaves it out. There
// is no perspective divide.
Vector3 MultiplyPoint(const Matrix4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }

Vector3 MultiplyVector(const Matrix4& m, const Vector3& v) { return Vector3(m * Vector4(v, 0.0f)); }

}  // namespace math

Color Color::Lerp(const Color& a, const Color& b, float t) {
  return LerpUnclamped(a, b, math::Clamp01(t));
}

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

namespace {
std::uint8_t ToByte(float v) {
  const float c = math::Clamp01(v) * 255.0f;
  // Clamping first keeps the cast within a byte; lround takes halves away from zero, so 0.5
  // becomes 127.5 and then 128.
  return static_cast<std::uint8_t>(std::lround(c));
}
}  // namespace

std::uint8_t Color::R8() const { return ToByte(r); }
std::uint8_t Color::G8() const { return ToByte(g); }
std::uint8_t Color::B8() const { return ToByte(b); }
std::uint8_t Color::A8() const { return ToByte(a); }

std::string Color::ToHexRGB() const {
  // Six digits and the terminator fit. Alpha is left out: (1, 0.5, 0) gives "FF8000".
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", R8(), G8(), B8());
  return buf;
}

void Bounds::SetMinMax(const Vector3& lo, const Vector3& hi) {
  extents = (hi - lo) * 0.5f;
  center = lo + extents;
}

// Growth starts from the current box, so a default Bounds keeps the origin inside it; start from
// the first point to avoid that.
void Bounds::Encapsulate(const Vector3& point) {
  SetMinMax(glm::min(Min(), point), glm::max(Max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  SetMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(const Vector3& p) const {
  const Vector3 lo = Min();
  const Vector3 hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Comparisons are inclusive, so boxes that merely touch count as intersecting.
bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 a0 = Min();
  const Vector3 a1 = Max();
  const Vector3 b0 = o.Min();
  const Vector3 b1 = o.Max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z &&
         a1.z >= b0.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, Min(), Max()); }

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  // Starting at 0 rejects boxes behind the origin and yields distance 0 when the ray starts
  // inside.
  float tmin = 0.0f;
  float tmax = std::numeric_limits<float>::infinity();
  const Vector3 lo = Min();
  const Vector3 hi = Max();
  for (int i = 0; i < 3; ++i) {
    const float o = ray.origin[i];
    const float d = ray.direction[i];
    // A ray parallel to this pair of faces can only hit if it already lies between them; dividing
    // by a near-zero component is avoided.
    if (std::fabs(d) < 1e-12f) {
      if (o < lo[i] || o > hi[i]) {
        return false;
      }
      continue;
    }
    float t1 = (lo[i] - o) / d;
    float t2 = (hi[i] - o) / d;
    if (t1 > t2) {
      std::swap(t1, t2);
    }
    // The ray is inside the box where the intervals of the three axes overlap. From z = -5 along
    // +Z to a box spanning ±1, the z interval is 4 to 6, so the distance is 4.
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) {
      return false;
    }
  }
  // Written only on a hit; a miss leaves the caller's value untouched.
  distance = tmin;
  return true;
}

}  // namespace engine
