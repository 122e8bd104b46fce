/*
 * Turns a list of points into segments of four control values and evaluates a position or a
 * tangent on one segment at a time. BuildSegments fills the four values differently for Bezier
 * than for the other types, so PointAt and TangentAt need the type the segments were built with.
 * Nothing is kept between calls.
 */
#include "engine/spline/SplineCurve.h"

#include <cmath>

namespace engine::curve {

std::vector<Segment> BuildSegments(SplineType type, bool closed, const std::vector<Point>& points) {
  std::vector<Segment> segments;
  const long n = static_cast<long>(points.size());
  if (n < 2) return segments;
  // Point i, also just outside the list. Closed, -1 of 4 points gives index 3; n is added because
  // % keeps the sign. Open, points at x = 0 and 10 give -10 for P(-1) and 20 for P(2).
  auto P = [&](long i) -> Vector3 {
    if (closed) return points[static_cast<std::size_t>(((i % n) + n) % n)].position;
    if (i < 0) return 2.0f * points[0].position - points[1].position;
    if (i >= n)
      return 2.0f * points[static_cast<std::size_t>(n - 1)].position -
             points[static_cast<std::size_t>(n - 2)].position;
    return points[static_cast<std::size_t>(i)].position;
  };
  // Automatic handles on both sides share the direction between the neighbours, so the curve has
  // no kink, but each takes its own span's length. With points at x = 0, 10, 30 and factor 0.39,
  // the middle one gets -3.9 in and 7.8 out. Neighbours at the same place give a zero handle.
  auto handle = [&](long k, bool out) -> Vector3 {
    const Point& s = points[static_cast<std::size_t>(((k % n) + n) % n)];
    if (!s.autoHandles) return out ? s.handleOut : s.handleIn;
    const Vector3 here = P(k);
    const Vector3 dir = SafeNormalize(P(k + 1) - P(k - 1), Vector3(0.0f));
    const float span = glm::length((out ? P(k + 1) : P(k - 1)) - here);
    return dir * (out ? span : -span) * s.autoHandleDistance;
  };
  const long count = closed ? n : n - 1;
  for (long s = 0; s < count; ++s) {
    Segment seg;
    if (type == SplineType::Bezier) {
      seg.c[0] = P(s);
      seg.c[3] = P(s + 1);
      seg.c[1] = seg.c[0] + handle(s, true);
      seg.c[2] = seg.c[3] + handle(s + 1, false);
    } else {
      seg.c[0] = P(s - 1);
      seg.c[1] = P(s);
      seg.c[2] = P(s + 1);
      seg.c[3] = P(s + 2);
    }
    segments.push_back(seg);
  }
  return segments;
}

Vector3 PointAt(SplineType type, const Segment& segment, float t) {
  const Vector3* c = segment.c;
  const float u = 1.0f - t;
  switch (type) {
    case SplineType::Linear:
      return c[1] + (c[2] - c[1]) * t;
    case SplineType::Bezier:
      return c[0] * (u * u * u) + c[1] * (3.0f * u * u * t) + c[2] * (3.0f * u * t * t) +
             c[3] * (t * t * t);
    case SplineType::BSpline:
      // At t = 0 this is (c0 + 4 c1 + c2) / 6, so inner points are only approached; a mirrored c0
      // = 2 c1 - c2 makes it exactly c1.
      return (c[0] * (u * u * u) + c[1] * (3.0f * t * t * t - 6.0f * t * t + 4.0f) +
              c[2] * (-3.0f * t * t * t + 3.0f * t * t + 3.0f * t + 1.0f) + c[3] * (t * t * t)) /
             6.0f;
    case SplineType::CatmullRom:
      break;
  }
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * ((2.0f * c[1]) + (-c[0] + c[2]) * t +
                 (2.0f * c[0] - 5.0f * c[1] + 4.0f * c[2] - c[3]) * t2 +
                 (-c[0] + 3.0f * c[1] - 3.0f * c[2] + c[3]) * t3);
}

// The derivative of PointAt by t, not a unit vector; it can be zero where control values coincide.
Vector3 TangentAt(SplineType type, const Segment& segment, float t) {
  const Vector3* c = segment.c;
  const float u = 1.0f - t;
  switch (type) {
    case SplineType::Linear:
      return c[2] - c[1];
    case SplineType::Bezier:
      return 3.0f * u * u * (c[1] - c[0]) + 6.0f * u * t * (c[2] - c[1]) +
             3.0f * t * t * (c[3] - c[2]);
    case SplineType::BSpline:
      return (-3.0f * u * u * c[0] + (9.0f * t * t - 12.0f * t) * c[1] +
              (-9.0f * t * t + 6.0f * t + 3.0f) * c[2] + 3.0f * t * t * c[3]) /
             6.0f;
    case SplineType::CatmullRom:
      break;
  }
  return 0.5f * ((-c[0] + c[2]) + 2.0f * (2.0f * c[0] - 5.0f * c[1] + 4.0f * c[2] - c[3]) * t +
                 3.0f * (-c[0] + 3.0f * c[1] - 3.0f * c[2] + c[3]) * t * t);
}

Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback) {
  const float len = glm::length(v);
  return len > math::kNormalizeEpsilon ? v / len : fallback;
}

float WrapDistance(float d, float length) {
  if (d >= 0.0f && d < length) return d;
  if (d >= length && d < 2.0f * length) return d - length;
  if (d < 0.0f && d >= -length) return d + length;
  // For d = -25 and length 10, floor gives -3 and w is 5.
  const float w = d - std::floor(d / length) * length;
  // Rounding can put w on length itself, which is the start again.
  return w < length ? w : 0.0f;
}

}  // namespace engine::curve
