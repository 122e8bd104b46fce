// The curve maths of the spline types, apart from any object: segments of
// four control values built from world-space points, and the point and the
// tangent at a parameter t in [0, 1] of one segment. Bezier segments hold
// their two ends and handles; Catmull-Rom, B-spline and linear ones the four
// points around their span (linear uses the middle two). Open curves mirror
// their end points where a span needs a neighbour beyond them.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class SplineType { Bezier, CatmullRom, BSpline, Linear };

namespace curve {

// A point of the curve and its Bezier handles, offsets from the point in
// world space, or automatic handles of `autoHandleDistance` times the
// neighbouring span.
struct Point {
  Vector3 position;
  Vector3 handleIn;
  Vector3 handleOut;
  float autoHandleDistance;
  bool autoHandles;
};

struct Segment {
  Vector3 c[4];
};

// One segment per span, and one more back to the first point when closed.
std::vector<Segment> BuildSegments(SplineType type, bool closed, const std::vector<Point>& points);
Vector3 PointAt(SplineType type, const Segment& segment, float t);
Vector3 TangentAt(SplineType type, const Segment& segment, float t);

// `v` made unit, or `fallback` when it is too short to normalise.
Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback);
// A distance wrapped into [0, length) (the one-step cases without a division).
float WrapDistance(float d, float length);

}  // namespace curve
}  // namespace engine
