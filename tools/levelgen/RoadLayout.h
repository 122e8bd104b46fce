// The geometry of a level's roads, apart from any source or scene file: a
// road laid out as straights and arcs in plan with a slope each, the control
// points along it, and the Catmull-Rom curve through them sampled the way
// the engine's splines sample theirs.
//
// Headings are radians about +y, 0 facing +z; right of heading h is
// (cos h, 0, -sin h), as seen driving along (the engine is left-handed).
// A road's nominal distance is along the laid-out segments; the sampled
// curve's distance (what followers measure) keeps within millimetres of it.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/spline/SplineSamples.h"

namespace towline::levelgen {

struct Pose {
  engine::Vector3 position{0.0f};
  float heading = 0.0f;
};

struct Segment {
  Pose start;
  float planLength = 0.0f;
  float radius = 0.0f;  // 0: straight
  float turn = 0.0f;    // +1 right, -1 left
  float slope = 0.0f;   // rise per metre of plan
  float from = 0.0f;    // nominal distance at the start
  float length = 0.0f;  // nominal distance along it
  int pieces = 1;       // spans between control points

  static Segment Straight(float planLength, float slope);
  static Segment Arc(float degrees, float radius, bool right, float slope);
  // The pose `distance` along it (nominal).
  Pose At(float distance) const;
};

struct RoadPoint {
  engine::Vector3 position{0.0f};
  float nominal = 0.0f;
  bool junction = false;
};

class RoadLine {
 public:
  explicit RoadLine(const Pose& start);

  // Lays the segment on from the end of the road.
  void Append(Segment segment);
  // Makes the point at nominal `distance` a junction point: the one there,
  // or one inserted there, regular points too near it giving way.
  void MakeJunction(float distance);
  // The index of the junction point at nominal `distance`.
  std::size_t JunctionAt(float distance) const;
  // Rounds the points to millimetres and samples the curve through them.
  void Sample();

  Pose PoseAt(float nominal) const;
  float nominalLength() const { return nominalLength_; }
  std::vector<RoadPoint>& points() { return points_; }
  const std::vector<RoadPoint>& points() const { return points_; }
  const engine::SplineSamples& samples() const { return samples_; }
  float length() const { return samples_.length(); }

 private:
  Pose end_;
  std::vector<Segment> segments_;
  std::vector<RoadPoint> points_;
  float nominalLength_ = 0.0f;
  engine::SplineSamples samples_;
};

// `v` rounded to 1 / `steps` in double, so its shortest decimal is the short
// one ("0.1") and a float read back from that text is the float kept here.
double RoundTo(double v, double steps);
float Round(float v, double steps);

}  // namespace towline::levelgen
