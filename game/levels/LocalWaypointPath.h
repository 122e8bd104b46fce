// A waypoint path that moves with its parent object: it wraps the engine's
// path component on the same object, whose waypoints are kept local to the
// parent. Child objects named "point" mark the waypoints for authoring:
// `BakeLocalPoints` makes them from the path, `AlignPoints` writes them back.
//
// Choices:
//  - The editor's sphere drawing has no counterpart here; the points keep
//    their draw settings and show flag as data.
//  - `AlignPoints` does not nudge the object afterwards (that only served an
//    editor's redraw).
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/tween/PathTween.h"

namespace towline {

struct DrawSettings {
  float Radius = 1.0f;
  engine::Color Color{0.0f, 1.0f, 0.0f, 1.0f};

  template <class V>
  void Visit(V& v) {
    v.Field("Radius", Radius);
    v.Field("Color", Color);
  }
};

class LocalWaypointPoint : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void SetDrawSettings(const DrawSettings& settings, bool isShow) {
    _drawSettings = settings;
    _isShow = isShow;
  }
  const DrawSettings& Settings() const { return _drawSettings; }
  bool IsShow() const { return _isShow; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_drawSettings", _drawSettings);
    v.Field("_isShow", _isShow);
  }

  DrawSettings _drawSettings;
  bool _isShow = false;
};

class LocalWaypointPath : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  void Awake() override { Validate(); }

  // The path component; null when the object has none.
  engine::TweenPath* TweenPath() const { return _tweenPath.Get(); }
  // The path's waypoints in world space, through the parent's present pose.
  std::vector<engine::Vector3> WorldWaypoints() const;

  // Authoring: replaces the child points with one "point" per waypoint.
  void BakeLocalPoints();
  // Authoring: the child points' positions become the waypoints (with at
  // least one point).
  void AlignPoints();
  // After the data changed: the path from this object when unset, and the
  // draw settings on every point.
  void Validate();

  const std::vector<engine::Ref<LocalWaypointPoint>>& Points() const { return _localPoints; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_tweenPath", _tweenPath);
    v.Field("_showLocalPositions", _showLocalPositions);
    v.Field("_drawSettings", _drawSettings);
    v.Field("_localPoints", _localPoints);
  }

  engine::Ref<engine::TweenPath> _tweenPath;
  bool _showLocalPositions = false;
  DrawSettings _drawSettings;
  std::vector<engine::Ref<LocalWaypointPoint>> _localPoints;

 private:
  void DestroyPoints();
};

}  // namespace towline
