/*
 * Converts between a path's waypoints and editable child objects. Baking goes from path to world
 * positions to points, and aligning goes back through the parent's space. Both use the path
 * reference that Validate fills in, so it must have run before them.
 */
#include "game/levels/LocalWaypointPath.h"

namespace towline {

std::vector<engine::Vector3> LocalWaypointPath::WorldWaypoints() const {
  const engine::TweenPath* path = TweenPath();
  return path != nullptr ? path->WorldWaypoints() : std::vector<engine::Vector3>{};
}

void LocalWaypointPath::DestroyPoints() {
  for (const engine::Ref<LocalWaypointPoint>& point : _localPoints) {
    if (point) Ctx().Destroy(point->gameObject());
  }
  _localPoints.clear();
}

void LocalWaypointPath::BakeLocalPoints() {
  // The old points go first, so baking again does not double them. Without a path this leaves no
  // points at all.
  DestroyPoints();
  for (const engine::Vector3& position : WorldWaypoints()) {
    engine::GameObject& object = Ctx().CreateObject("point", &transform());
    object.transform().SetPosition(position);
    auto& point = object.AddComponent<LocalWaypointPoint>();
    point.SetDrawSettings(_drawSettings, _showLocalPositions);
    _localPoints.push_back(point);
  }
}

void LocalWaypointPath::AlignPoints() {
  engine::TweenPath* path = TweenPath();
  if (path == nullptr || _localPoints.empty()) return;
  // Waypoints are relative to the parent of the path's object, not to the object itself. With an
  // unrotated, unscaled parent at x 10, a point at world x 12 gives 2.
  const engine::Transform* parent = path->transform().parent();
  std::vector<engine::Vector3> waypoints;
  for (const engine::Ref<LocalWaypointPoint>& point : _localPoints) {
    if (!point) continue;
    const engine::Vector3 world = point->transform().position();
    waypoints.push_back(parent != nullptr ? parent->InverseTransformPoint(world) : world);
  }
  path->waypoints = std::move(waypoints);
}

void LocalWaypointPath::Validate() {
  if (!_tweenPath) _tweenPath = GetComponent<engine::TweenPath>();
  for (const engine::Ref<LocalWaypointPoint>& point : _localPoints) {
    if (point) point->SetDrawSettings(_drawSettings, _showLocalPositions);
  }
}

}  // namespace towline
