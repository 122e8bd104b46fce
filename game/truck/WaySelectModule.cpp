/*
 * Turns the stored way index into a control point of the junction at hand.
 */
#include "game/truck/WaySelectModule.h"

#include <algorithm>

namespace towline {

engine::SplineControlPoint* WaySelectModule::SelectConnectedControlPoint(
    engine::SplineFollower&, engine::SplineConnection& connection,
    engine::SplineControlPoint& currentControlPoint) {
  const std::vector<engine::SplineControlPoint*> points = connection.Points();
  // Without this return `last` would be -1 and the clamp's bounds would be reversed.
  if (points.empty()) return &currentControlPoint;
  const int last = static_cast<int>(points.size()) - 1;
  // With three points, index 7 takes points[2] and index -1 takes points[0].
  return points[static_cast<std::size_t>(std::clamp(_wayIndex, 0, last))];
}

}  // namespace towline
