/*
 * Builds one spline out of linked source splines by listing their control points and copying them
 * onto a new object. Generate runs two walks from the requested branch into one list: the backward
 * walk adds everything up to and including the branch, then the forward walk adds what follows, so
 * their order matters. Both find neighbours through splineParts, and MakeSpline turns the list
 * into the new currentSpline. Init has to run once currentSpline is set, because Generate merges
 * nothing while _lastWay is empty.
 */
#include "game/levels/GenerateSplineModule.h"

#include <string>

#include "engine/core/Context.h"
#include "game/foundation/RunEvents.h"

namespace towline {
namespace {

// The first point of the connection on a spline other than `spline`.
engine::SplineControlPoint* OtherPoint(const engine::SplineConnection& connection,
                                       const engine::Spline& spline) {
  for (engine::SplineControlPoint* point : connection.Points()) {
    const engine::Spline* owner = point->spline();
    if (owner != nullptr && owner != &spline) return point;
  }
  return nullptr;
}

// Goes from source local space through world space to target local space, so both points must
// already belong to a spline. The position is left out; MakeSpline hands it to Add.
void CopyPoint(const engine::SplineControlPoint& from, engine::SplineControlPoint& to) {
  const engine::Transform& source = from.spline()->transform();
  const engine::Transform& target = to.spline()->transform();
  const auto carry = [&](const engine::Vector3& v) {
    return target.InverseTransformVector(source.TransformVector(v));
  };
  // The engine works automatic handles out from the neighbours and stores
  // none, so such a point stays automatic; set handles are copied.
  to.autoHandles = from.autoHandles;
  to.handleIn = carry(from.handleIn);
  to.handleOut = carry(from.handleOut);
  to.normal = target.InverseTransformDirection(source.TransformDirection(from.normal));
  to.autoHandleDistance = from.autoHandleDistance;
  to.autoBakeOrientation = from.autoBakeOrientation;
  to.orientationAnchor = from.orientationAnchor;
}

}  // namespace

void GenerateSplineModule::Init(engine::Component& owner) {
  _owner = &owner;
  _lastWay = currentSpline;
}

engine::Spline* GenerateSplineModule::Generate(engine::Spline* spline) {
  // _lastWay holds the source branch last asked for, not the merged result, so a repeated request
  // returns the spline already made for it.
  if (!currentSpline || !_lastWay || spline == nullptr || spline == _lastWay.Get()) {
    return currentSpline.Get();
  }
  _lastWay = spline;
  Points points;
  Visited before;
  // With A = a0 a1 a2 a3, branch B = b0 b1 forking at a2 and ending at c1 of C = c0 c1 c2, this
  // walk adds a0 a1 b0 b1 and the forward one adds c2.
  GetPointsInPrevSplines(points, spline, nullptr, before);
  // Both walks start at the branch, so a shared set would end the second at its first step and
  // report a cycle.
  Visited after;
  GetPointsInNextSplines(points, spline, nullptr, after);
  engine::Spline& merged = MakeSpline(*spline, points);
  currentSpline = &merged;
  RunEvents::Report(merged.Ctx(), "merge",
                    {{"points", static_cast<int>(points.size())}, {"length", merged.Length()}});
  return &merged;
}

void GenerateSplineModule::GetPointsInPrevSplines(Points& points, engine::Spline* spline,
                                                  const engine::SplineControlPoint* lastPoint,
                                                  Visited& visited) const {
  if (spline == nullptr || !FirstVisit(*spline, visited)) return;
  const SplinePart* part = PartOf(*spline);
  if (part != nullptr && part->StartConnection() != nullptr) {
    if (engine::SplineControlPoint* fork = OtherPoint(*part->StartConnection(), *spline)) {
      // Recursing before adding this spline's own points keeps the list in travel order, earliest
      // spline first.
      GetPointsInPrevSplines(points, fork->spline(), fork, visited);
    }
  }
  for (engine::SplineControlPoint* point : spline->ControlPoints()) {
    if (point == lastPoint) break;
    points.push_back(point);
  }
}

void GenerateSplineModule::GetPointsInNextSplines(Points& points, engine::Spline* spline,
                                                  const engine::SplineControlPoint* startPoint,
                                                  Visited& visited) const {
  if (spline == nullptr || !FirstVisit(*spline, visited)) return;
  const SplinePart* part = PartOf(*spline);
  engine::SplineConnection* end = part != nullptr ? part->EndConnection() : nullptr;
  // Null only for the branch itself, whose points the backward walk has already added.
  if (startPoint != nullptr) {
    bool past = false;
    for (engine::SplineControlPoint* point : spline->ControlPoints()) {
      if (past) {
        spline->Ctx().log().Error("End " + std::to_string(points.size()));
        points.push_back(point);
      }
      past = past || point == startPoint;
    }
  }
  if (end == nullptr) return;
  if (engine::SplineControlPoint* next = OtherPoint(*end, *spline)) {
    GetPointsInNextSplines(points, next->spline(), next, visited);
  }
}

// Null means the spline is not listed; both walks then treat it as unconnected and the chain ends
// there.
const SplinePart* GenerateSplineModule::PartOf(const engine::Spline& spline) const {
  for (const SplinePart& part : splineParts) {
    if (part.spline.Get() == &spline) return &part;
  }
  return nullptr;
}

bool GenerateSplineModule::FirstVisit(const engine::Spline& spline, Visited& visited) const {
  if (visited.insert(&spline).second) return true;
  spline.Ctx().log().Error("Road splines form a cycle at " + spline.name());
  return false;
}

engine::Spline& GenerateSplineModule::MakeSpline(const engine::Spline& pattern,
                                                 const Points& points) const {
  engine::Context& context = pattern.Ctx();
  engine::GameObject& object = context.CreateObject("MergedSpline");
  if (_owner) object.transform().SetParent(&_owner->transform(), true);
  auto& merged = object.AddComponent<engine::Spline>();
  // Interpolation comes from the branch alone, whatever the other splines in the chain use.
  merged.interpolation = pattern.interpolation;
  for (const engine::SplineControlPoint* point : points) {
    CopyPoint(*point, merged.Add(point->position()));
  }
  return merged;
}

}  // namespace towline
