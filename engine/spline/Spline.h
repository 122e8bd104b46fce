// Splines: curves through control points, with a cached arc-length table.
//
// A Spline component's control points are the SplineControlPoint components
// on its child objects, in child order; a point's position is its object's
// local position (so the curve moves with the spline's object). Types:
// Bezier (the points' handles, or automatic handles whose length is
// `autoHandleDistance` times the neighbouring span), Catmull-Rom and
// B-spline (uniform, with mirrored end points so an open curve starts and
// ends on its end points) and linear. A closed spline joins its last point to
// its first.
//
// Percent is the share of the arc length (0 at the first point, 1 at the
// end), so equal steps of percent are equal steps of distance. Queries work
// in world space on a cache of samples (`samplesPerSegment` per segment) that
// is rebuilt on change: at once after edits through the Spline and after
// `SetDirty`, otherwise when the first query of a frame finds that a point,
// its settings, the children or the spline's world pose changed. Open
// splines clamp percents and distances to their ends; closed ones wrap.
//
// Up vectors interpolate the points' normals. When any point is an
// orientation anchor, only anchors count and the normals of the points
// between them are interpolated by distance. A point with
// `autoBakeOrientation` gets the curve's orientation written to its rotation
// at each rebuild. `size` scales the width of meshes generated along it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/spline/SplineCurve.h"
#include "engine/spline/SplineSamples.h"

namespace engine {

class Spline;
class SplineConnection;

class SplineControlPoint : public Component {
 public:
  using Component::Component;

  // Bezier handles, offsets from the point in the spline's space.
  Vector3 handleIn{0.0f};
  Vector3 handleOut{0.0f};
  bool autoHandles = true;
  float autoHandleDistance = 0.39f;
  Vector3 normal{0.0f, 1.0f, 0.0f};  // up at this point, spline space
  float size = 1.0f;
  bool autoBakeOrientation = false;
  bool orientationAnchor = false;
  Ref<SplineConnection> connection;

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("handleIn", handleIn);
    v.Field("handleOut", handleOut);
    v.Field("autoHandles", autoHandles);
    v.Field("autoHandleDistance", autoHandleDistance);
    v.Field("normal", normal);
    v.Field("size", size);
    v.Field("autoBakeOrientation", autoBakeOrientation);
    v.Field("orientationAnchor", orientationAnchor);
    v.Field("connection", connection);
  }

  // The spline on the parent object (null when there is none).
  Spline* spline() const;
  Vector3 localPosition() const { return transform().localPosition(); }
  Vector3 position() const { return transform().position(); }
  // Moves the point and marks its spline changed.
  void SetLocalPosition(const Vector3& p);
  void SetPosition(const Vector3& p);
  // Distance along its spline and its share of the length.
  float Distance() const;
  float Percent() const;
};

// Joins control points of several splines at one place.
class SplineConnection : public Component {
 public:
  using Component::Component;

  std::vector<Ref<SplineControlPoint>> controlPoints;

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("controlPoints", controlPoints);
  }

  // Adds the point (and points it at this connection).
  void Add(SplineControlPoint& point);
  void Remove(SplineControlPoint& point);
  // The live points, in order.
  std::vector<SplineControlPoint*> Points() const;
};

class Spline : public Component {
 public:
  using Component::Component;
  ~Spline() override;

  SplineType interpolation = SplineType::CatmullRom;
  bool closed = false;
  int samplesPerSegment = 16;

  // Raised after every rebuild of the cache.
  Event<> OnRefresh;

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("interpolation", interpolation);
    v.Field("closed", closed);
    v.Field("samplesPerSegment", samplesPerSegment);
  }

  // Building at run time: points on new child objects, at world positions.
  SplineControlPoint& Add(const Vector3& worldPosition);
  SplineControlPoint& Insert(int index, const Vector3& worldPosition);
  void Remove(SplineControlPoint& point);
  void Clear();
  void SetDirty() { dirty_ = true; }

  std::vector<SplineControlPoint*> ControlPoints() const;
  int ControlPointCount() const;
  int IndexOf(const SplineControlPoint& point) const;
  int SegmentCount();

  // Queries, in world space.
  float Length();
  Vector3 EvaluatePosition(float percent);
  Vector3 EvaluateDirection(float percent);  // unit tangent
  Vector3 EvaluateUp(float percent);         // unit, square to the tangent
  void Evaluate(float percent, Vector3* position, Vector3* direction, Vector3* up);
  // Position and orientation (forward along the spline, up as EvaluateUp) at a
  // distance; `hint` carries the sample found last time (start with -1), so
  // a caller moving along the spline finds it again at once.
  void EvaluatePose(float distance, int* hint, Vector3* position, Quaternion* rotation);
  float PercentToDistance(float percent);
  float DistanceToPercent(float distance);
  // Percent of the nearest point of the curve to `worldPoint`.
  float GetNearestPercent(const Vector3& worldPoint, Vector3* nearest = nullptr);
  float DistanceOf(const SplineControlPoint& point);
  // Clamps (open) or wraps (closed) a percent or a distance.
  float ClampPercent(float percent);
  float ClampDistance(float distance);

  // Connected control points on this spline, by distance.
  struct Junction {
    float distance;
    Ref<SplineControlPoint> point;
  };
  const std::vector<Junction>& Junctions();

  // Counts rebuilds, so dependants see a change.
  std::uint64_t Version();

 private:
  struct Snap {
    const SplineControlPoint* point;
    Vector3 position;
    Vector3 handleIn;
    Vector3 handleOut;
    Vector3 normal;
    float autoHandleDistance;
    float size;
    bool autoHandles;
    bool anchor;
    bool bake;
    bool connected;
  };

  void EnsureFresh();
  bool Changed() const;
  Snap SnapOf(const SplineControlPoint& p) const;
  void Rebuild();

  std::vector<Snap> snaps_;
  std::vector<Ref<SplineControlPoint>> points_;
  Matrix4 world_{1.0f};
  SplineType builtType_ = SplineType::CatmullRom;
  bool builtClosed_ = false;
  int builtSamples_ = 0;
  bool dirty_ = true;
  std::int64_t checkedFrame_ = -1;
  std::uint64_t version_ = 0;
  std::vector<const Transform*> children_;
  std::vector<Junction> junctions_;
  SplineSamples table_;

 public:
  // Size (width factor) at a percent, interpolated between the points.
  float EvaluateSize(float percent);
};

}  // namespace engine

// Names in data files (the enum is in SplineCurve.h).
template <>
struct engine::EnumNames<engine::SplineType> {
  static constexpr EnumName<SplineType> values[] = {{SplineType::Bezier, "Bezier"},
                                                    {SplineType::CatmullRom, "CatmullRom"},
                                                    {SplineType::BSpline, "BSpline"},
                                                    {SplineType::Linear, "Linear"}};
};
