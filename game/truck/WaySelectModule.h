// The junction selector of the truck's follower: at a connection it goes on
// from the connected control point at `_wayIndex`, clamped to the points
// there (with no points it stays where it is).
#pragma once

#include "engine/spline/SplineFollower.h"

namespace towline {

class WaySelectModule : public engine::ConnectedControlPointsSelector {
 public:
  using engine::ConnectedControlPointsSelector::ConnectedControlPointsSelector;

  int _wayIndex = 0;

  engine::SplineControlPoint* SelectConnectedControlPoint(
      engine::SplineFollower& caller, engine::SplineConnection& connection,
      engine::SplineControlPoint& currentControlPoint) override;
  void SetWayIndex(int index) { _wayIndex = index; }

  template <class V>
  void Visit(V& v) {
    engine::ConnectedControlPointsSelector::Visit(v);
    v.Field("_wayIndex", _wayIndex);
  }
};

}  // namespace towline
