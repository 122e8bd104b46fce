// A curve sampled along its length: the table every spline query reads.
// Samples (`perSegment` a segment) with their cumulative distances, an up,
// a rotation (forward along the curve) and a size each; the distance of
// every control point; boxes around each segment's samples and around
// groups of segments for the nearest-point search. Ups interpolate the
// points' normals; when any point is an orientation anchor only anchors
// count, and the normals between them are interpolated by distance.
//
// The queries take a distance already clamped (open) or wrapped (closed) to
// the curve, and need at least two samples.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/spline/SplineCurve.h"

namespace engine {

class SplineSamples {
 public:
  // A control point in world space.
  struct Point {
    curve::Point curve;
    Vector3 normal;  // unit
    float size;
    bool anchor;
  };

  void Build(SplineType type, bool closed, int perSegment, const std::vector<Point>& points);

  float length() const { return length_; }
  int SegmentCount() const { return static_cast<int>(segments_.size()); }
  const std::vector<Vector3>& samples() const { return samples_; }
  // Along the curve, one per control point.
  const std::vector<float>& pointDistances() const { return pointDistances_; }

  void Evaluate(float distance, Vector3* position, Vector3* direction, Vector3* up) const;
  // `hint` carries the sample found last time (-1 for none).
  void EvaluatePose(float distance, int* hint, Vector3* position, Quaternion* rotation) const;
  // Size at a distance; 1 with no samples, the one size with one.
  float SizeAt(float distance) const;
  // Distance of the nearest point of the curve to `q`.
  float NearestDistance(const Vector3& q, Vector3* nearest);

 private:
  void BuildNormals(const std::vector<Vector3>& normals, const std::vector<bool>& anchors);
  // Sample interval and fraction for a distance.
  void Locate(float distance, int* sample, float* fraction) const;
  void LocateFrom(float distance, int* sample, float* fraction) const;
  Vector3 SegmentPoint(int segment, float t) const {
    return curve::PointAt(type_, segments_[static_cast<std::size_t>(segment)], t);
  }
  Vector3 SegmentTangent(int segment, float t) const {
    return curve::TangentAt(type_, segments_[static_cast<std::size_t>(segment)], t);
  }

  SplineType type_ = SplineType::CatmullRom;
  bool closed_ = false;
  std::vector<curve::Segment> segments_;
  int perSegment_ = 16;
  std::vector<Vector3> samples_;  // world positions
  std::vector<float> distances_;  // cumulative
  std::vector<Vector3> ups_;      // per sample
  std::vector<Quaternion> rots_;  // per sample: forward along, up as ups_
  std::vector<float> sizes_;      // per sample
  std::vector<Vector3> boxMin_;   // per segment, around its samples
  std::vector<Vector3> boxMax_;
  std::vector<float> pointDistances_;
  static constexpr std::size_t kGroup = 8;  // segments per group box
  std::vector<Vector3> groupMin_;
  std::vector<Vector3> groupMax_;
  std::vector<float> bounds_;  // scratch of the nearest-point search
  float length_ = 0.0f;
};

}  // namespace engine
