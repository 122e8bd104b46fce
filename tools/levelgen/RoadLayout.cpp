/*
 * Lays a road out as straights and arcs joined end to end, drops control points along them, and
 * samples a Catmull-Rom curve through those points. Append extends the road from its current end
 * pose, MakeJunction edits the points by nominal distance, and Sample rounds them and builds the
 * curve. Sample has to come last, since neither of the others rebuilds the curve.
 */
#include "tools/levelgen/RoadLayout.h"

#include <algorithm>
#include <cmath>

namespace towline::levelgen {
namespace {

using engine::Vector3;

// Longest span between control points, and widest turn of one span: dense
// enough that a Catmull-Rom curve through them keeps to the laid-out road.
constexpr float kStep = 5.0f;
constexpr float kMaxTurn = 10.0f * engine::math::kDeg2Rad;
// Regular points this close to a junction's point give way to it.
constexpr float kMinGap = 1.0f;
constexpr int kSamplesPerSegment = 16;

Vector3 ForwardOf(float h) { return {std::sin(h), 0.0f, std::cos(h)}; }
Vector3 RightOf(float h) { return {std::cos(h), 0.0f, -std::sin(h)}; }

// Needs planLength and slope set first, and keeps a higher piece count already there. A plan of 30
// at slope 0.75 is 37.5 long, so it gets 8 spans.
void Measure(Segment& s) {
  s.length = s.planLength * std::sqrt(1.0f + s.slope * s.slope);
  s.pieces = std::max(s.pieces, static_cast<int>(std::ceil(s.length / kStep)));
}

}  // namespace

Segment Segment::Straight(float planLength, float slope) {
  Segment s;
  s.planLength = planLength;
  s.slope = slope;
  Measure(s);
  return s;
}

Segment Segment::Arc(float degrees, float radius, bool right, float slope) {
  Segment s;
  const float angle = degrees * engine::math::kDeg2Rad;
  s.radius = radius;
  s.turn = right ? 1.0f : -1.0f;
  s.slope = slope;
  s.planLength = angle * radius;
  // Tight arcs need more spans than their length asks for: 45 degrees at radius 10 on the flat is
  // 7.85 long, 2 spans by length but 5 by turn.
  s.pieces = static_cast<int>(std::ceil(angle / kMaxTurn));
  Measure(s);
  return s;
}

Pose Segment::At(float distance) const {
  const float u = length > 0.0f ? planLength * distance / length : 0.0f;
  Pose p;
  if (radius == 0.0f) {
    p.position = start.position + ForwardOf(start.heading) * u;
    p.heading = start.heading;
  } else {
    // The centre lies a radius to the turning side and stays put while the heading swings. From
    // the origin at heading 0, a right turn of radius 10 has its centre at x = 10 and after 90
    // degrees reaches (10, 0, 10).
    const Vector3 centre = start.position + RightOf(start.heading) * (turn * radius);
    p.heading = start.heading + turn * u / radius;
    p.position = centre - RightOf(p.heading) * (turn * radius);
  }
  p.position.y = start.position.y + slope * u;
  return p;
}

RoadLine::RoadLine(const Pose& start) : end_(start) {
  points_.push_back({start.position, 0.0f, false});
}

void RoadLine::Append(Segment s) {
  s.start = end_;
  s.from = nominalLength_;
  // Starts at 1 because the previous end is already a point.
  for (int k = 1; k <= s.pieces; ++k) {
    const float d = s.length * static_cast<float>(k) / static_cast<float>(s.pieces);
    points_.push_back({s.At(d).position, s.from + d, false});
  }
  end_ = s.At(s.length);
  nominalLength_ += s.length;
  segments_.push_back(s);
}

Pose RoadLine::PoseAt(float distance) const {
  for (const Segment& s : segments_) {
    if (distance <= s.from + s.length) return s.At(std::max(0.0f, distance - s.from));
  }
  return end_;
}

void RoadLine::MakeJunction(float distance) {
  for (RoadPoint& p : points_) {
    if (std::abs(p.nominal - distance) < 1e-3f) {
      p.junction = true;
      return;
    }
  }
  const std::size_t last = points_.size() - 1;
  std::vector<RoadPoint> kept;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const RoadPoint& p = points_[i];
    // The ends and earlier junctions stay however close they are. With points every 5, a junction
    // at 10.4 drops the one at 10 and goes in between 5 and 15.
    if (i == 0 || i == last || p.junction || std::abs(p.nominal - distance) >= kMinGap) {
      kept.push_back(p);
    }
  }
  auto at = std::find_if(kept.begin(), kept.end(),
                         [distance](const RoadPoint& p) { return p.nominal > distance; });
  kept.insert(at, {PoseAt(distance).position, distance, true});
  points_ = std::move(kept);
}

std::size_t RoadLine::JunctionAt(float distance) const {
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (points_[i].junction && std::abs(points_[i].nominal - distance) < 1e-3f) return i;
  }
  return 0;
}

void RoadLine::Sample() {
  std::vector<engine::SplineSamples::Point> points;
  for (RoadPoint& p : points_) {
    // Written back before sampling, so the curve is measured through the same rounded numbers that
    // points() returns.
    p.position = {Round(p.position.x, 1000), Round(p.position.y, 1000), Round(p.position.z, 1000)};
    engine::SplineSamples::Point sp;
    sp.curve = {p.position, Vector3(0.0f), Vector3(0.0f), 0.39f, true};
    sp.normal = {0.0f, 1.0f, 0.0f};
    sp.size = 1.0f;
    sp.anchor = false;
    points.push_back(sp);
  }
  samples_.Build(engine::SplineType::CatmullRom, false, kSamplesPerSegment, points);
}

double RoundTo(double v, double steps) {
  const double r = std::round(v * steps) / steps;
  // Turns negative zero into plain zero: -0.0004 at 1000 steps would otherwise come out as -0.
  return r == 0.0 ? 0.0 : r;
}

float Round(float v, double steps) { return static_cast<float>(RoundTo(v, steps)); }

}  // namespace towline::levelgen
