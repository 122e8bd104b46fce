// Maths on GLM, with the engine's conventions.
//
// World space is left-handed: +X right, +Y up, +Z forward. Euler angles are in
// degrees and apply Z first, then X, then Y (q = qY * qX * qZ); an angle read
// back from a rotation lies in [0, 360). Everything is single precision and is
// built without fused multiply-add so results repeat exactly.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cstdint>
#include <string>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// Vectors at or below this length normalise to zero instead of blowing up.
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
inline Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
inline Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }

Vector3 Normalize(const Vector3& v);
Vector2 Normalize(const Vector2& v);
float Magnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
float Dot(const Vector3& a, const Vector3& b);
// Left-handed cross product, so Cross(Right, Up) == Forward.
Vector3 Cross(const Vector3& a, const Vector3& b);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
int Clamp(int v, int lo, int hi);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
// Wraps an angle in degrees into [0, 360); non-finite input gives 0.
float Repeat360(float degrees);
float DeltaAngle(float from, float to);
bool Approximately(float a, float b);

Quaternion Identity();
Quaternion Euler(const Vector3& degrees);
Quaternion Euler(float x, float y, float z);
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+Z) looks along `forward` with `up` as near to +Y
// of the result as possible; a zero forward gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up());
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Inverse(const Quaternion& q);
Vector3 Rotate(const Quaternion& q, const Vector3& v);

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
Vector3 MultiplyPoint(const Matrix4& m, const Vector3& p);
Vector3 MultiplyVector(const Matrix4& m, const Vector3& v);

}  // namespace math

// An RGBA colour with float channels in [0, 1] (values outside are kept).
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f)
      : r(red), g(green), b(blue), a(alpha) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Cyan() { return {0, 1, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color Grey() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  static Color Lerp(const Color& a, const Color& b, float t);
  static Color LerpUnclamped(const Color& a, const Color& b, float t);
  // Channels as bytes, rounded and clamped to 0..255.
  std::uint8_t R8() const;
  std::uint8_t G8() const;
  std::uint8_t B8() const;
  std::uint8_t A8() const;
  // "RRGGBB" in upper-case hex.
  std::string ToHexRGB() const;

  bool operator==(const Color&) const = default;
};

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};  // kept normalised
  Ray() = default;
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(math::Normalize(d)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Axis-aligned bounds by centre and half extents.
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};

  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
  Vector3 Size() const { return extents * 2.0f; }
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  void SetMinMax(const Vector3& lo, const Vector3& hi);
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& other);
  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  Vector3 ClosestPoint(const Vector3& point) const;
  // Distance along the ray to the first hit, or false when it misses.
  bool IntersectRay(const Ray& ray, float& distance) const;
};

}  // namespace engine
