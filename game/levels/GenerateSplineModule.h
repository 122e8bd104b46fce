// Joins a level's road splines into one: from the start of the chain that
// leads to a branch, through the branch, on through the splines after it.
// Where two splines meet only one control point is kept (the earlier
// spline's fork point is dropped at a branch's start, the next spline's
// joined point at its end).
//
// Points are copied in world space (positions, handles and normals), so a
// spline under a turned or moved parent keeps its shape; the merged spline
// sits at the world origin under the owner and lives as long as it. A point
// with set handles keeps them as set handles; one with automatic handles
// stays automatic (the engine stores no handles for it to copy).
//
// Mends: each walk visits a spline at most once, so connections that form
// a cycle end the walk with one error naming the spline instead of
// recursing without end; a request for no branch returns the current
// spline.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"

namespace towline {

class SplinePart {
 public:
  engine::Ref<engine::Spline> spline;
  engine::Ref<engine::SplineConnection> startConnection;
  engine::Ref<engine::SplineConnection> endConnection;

  engine::SplineConnection* StartConnection() const { return startConnection.Get(); }
  engine::SplineConnection* EndConnection() const { return endConnection.Get(); }

  template <class V>
  void Visit(V& v) {
    v.Field("spline", spline);
    v.Field("startConnection", startConnection);
    v.Field("endConnection", endConnection);
  }
};

class GenerateSplineModule {
 public:
  engine::Ref<engine::Spline> currentSpline;
  std::vector<SplinePart> splineParts;

  void Init(engine::Component& owner);
  // The spline to follow after switching onto `spline`: a new merged one,
  // or the current one when nothing is to be merged.
  engine::Spline* Generate(engine::Spline* spline);

  template <class V>
  void Visit(V& v) {
    v.Field("currentSpline", currentSpline);
    v.Field("splineParts", splineParts);
  }

 private:
  using Points = std::vector<engine::SplineControlPoint*>;
  using Visited = std::unordered_set<const engine::Spline*>;

  void GetPointsInPrevSplines(Points& points, engine::Spline* spline,
                              const engine::SplineControlPoint* lastPoint, Visited& visited) const;
  void GetPointsInNextSplines(Points& points, engine::Spline* spline,
                              const engine::SplineControlPoint* startPoint, Visited& visited) const;
  const SplinePart* PartOf(const engine::Spline& spline) const;
  // False (with the error line) when the walk has been here before.
  bool FirstVisit(const engine::Spline& spline, Visited& visited) const;
  engine::Spline& MakeSpline(const engine::Spline& pattern, const Points& points) const;

  engine::Ref<engine::Spline> _lastWay;
  engine::Ref<engine::Component> _owner;
};

}  // namespace towline
