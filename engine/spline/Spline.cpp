/*
 * Builds a sampled curve through the control points among a Spline's direct children and answers
 * position, distance and percent queries from it. Curve queries go through EnsureFresh, which
 * rebuilds the table when a setting, the transform, the children or a point has changed. Points
 * are recorded in the spline's local space, while the table is built in world space. points_,
 * snaps_ and the table's point distances share one index, so Rebuild must fill them together.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Context.h"

namespace engine {

// --------------------------------------------------------- SplineControlPoint

Spline* SplineControlPoint::spline() const {
  const Transform* parent = transform().parent();
  return parent != nullptr ? parent->gameObject().GetComponent<Spline>() : nullptr;
}

void SplineControlPoint::SetLocalPosition(const Vector3& p) {
  transform().SetLocalPosition(p);
  // Change detection looks at the points once per frame, so a move after that check needs the
  // dirty mark to show in the same frame.
  if (Spline* s = spline()) s->SetDirty();
}

void SplineControlPoint::SetPosition(const Vector3& p) {
  transform().SetPosition(p);
  if (Spline* s = spline()) s->SetDirty();
}

float SplineControlPoint::Distance() const {
  Spline* s = spline();
  return s != nullptr ? s->DistanceOf(*this) : 0.0f;
}

float SplineControlPoint::Percent() const {
  Spline* s = spline();
  return s != nullptr ? s->DistanceToPercent(s->DistanceOf(*this)) : 0.0f;
}

// ----------------------------------------------------------- SplineConnection

void SplineConnection::Add(SplineControlPoint& point) {
  const auto it = std::find_if(controlPoints.begin(), controlPoints.end(),
                               [&point](const auto& r) { return r.Get() == &point; });
  // Adding a point twice keeps a single entry.
  if (it == controlPoints.end()) controlPoints.emplace_back(point);
  point.connection = this;
}

void SplineConnection::Remove(SplineControlPoint& point) {
  std::erase_if(controlPoints, [&point](const auto& r) { return r.Get() == &point; });
  // The back reference is cleared only if it still names this connection, so a point since linked
  // to another keeps that link.
  if (point.connection == this) point.connection = nullptr;
}

std::vector<SplineControlPoint*> SplineConnection::Points() const {
  std::vector<SplineControlPoint*> out;
  for (const auto& r : controlPoints) {
    if (r.IsAlive()) out.push_back(r.Get());
  }
  return out;
}

// --------------------------------------------------------------------- Spline

namespace {

bool Connected(const SplineControlPoint& p) {
  // One point alone joins nothing, so a junction needs at least two entries.
  return p.connection.IsAlive() && p.connection->controlPoints.size() >= 2;
}

}  // namespace

using curve::SafeNormalize;
using curve::WrapDistance;

Spline::~Spline() = default;

std::vector<SplineControlPoint*> Spline::ControlPoints() const {
  std::vector<SplineControlPoint*> out;
  // Sibling order is the order of the points along the spline.
  for (Transform* child : transform().Children()) {
    if (auto* cp = child->gameObject().GetComponent<SplineControlPoint>()) out.push_back(cp);
  }
  return out;
}

int Spline::ControlPointCount() const { return static_cast<int>(ControlPoints().size()); }

int Spline::IndexOf(const SplineControlPoint& point) const {
  const auto pts = ControlPoints();
  const auto it = std::find(pts.begin(), pts.end(), &point);
  return it == pts.end() ? -1 : static_cast<int>(it - pts.begin());
}

SplineControlPoint& Spline::Add(const Vector3& worldPosition) {
  const std::string name = "CP" + std::to_string(ControlPointCount());
  GameObject& o = Ctx().CreateObject(name, &transform());
  o.transform().SetPosition(worldPosition);
  auto& cp = o.AddComponent<SplineControlPoint>();
  dirty_ = true;
  return cp;
}

SplineControlPoint& Spline::Insert(int index, const Vector3& worldPosition) {
  SplineControlPoint& cp = Add(worldPosition);
  // Children without a control point count in the sibling index.
  const auto pts = ControlPoints();
  // The new point is already last in pts, hence the minus one. With four points before, index 1
  // takes the place of the second point, while -1, or 4 and above, leaves it at the end.
  if (index >= 0 && index < static_cast<int>(pts.size()) - 1) {
    cp.transform().SetSiblingIndex(
        pts[static_cast<std::size_t>(index)]->transform().GetSiblingIndex());
  }
  return cp;
}

void Spline::Remove(SplineControlPoint& point) {
  if (point.spline() != this) return;
  Ctx().Destroy(point.gameObject());
  dirty_ = true;
}

void Spline::Clear() {
  // ControlPoints returns its own list, so destroying objects cannot disturb the loop.
  for (SplineControlPoint* cp : ControlPoints()) Ctx().Destroy(cp->gameObject());
  dirty_ = true;
}

Spline::Snap Spline::SnapOf(const SplineControlPoint& p) const {
  return Snap{&p,
              p.localPosition(),
              p.handleIn,
              p.handleOut,
              p.normal,
              p.autoHandleDistance,
              p.size,
              p.autoHandles,
              p.orientationAnchor,
              p.autoBakeOrientation,
              Connected(p)};
}

// Compares the live state with what the last Rebuild recorded, settings first. A point's rotation
// is left out, so the rotations that Rebuild bakes do not count as a change.
bool Spline::Changed() const {
  if (builtType_ != interpolation || builtClosed_ != closed || builtSamples_ != samplesPerSegment) {
    return true;
  }
  if (transform().localToWorldMatrix() != world_) return true;
  const auto& children = transform().Children();
  // The sizes are compared first because this std::equal reads as many entries of children_ as
  // children has.
  if (children.size() != children_.size() ||
      !std::equal(children.begin(), children.end(), children_.begin())) {
    return true;
  }
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (!points_[i].IsAlive()) return true;
    const Snap& s = snaps_[i];
    const Snap now = SnapOf(*points_[i]);
    if (s.position != now.position || s.handleIn != now.handleIn || s.handleOut != now.handleOut ||
        s.normal != now.normal || s.autoHandleDistance != now.autoHandleDistance ||
        s.size != now.size || s.autoHandles != now.autoHandles || s.anchor != now.anchor ||
        s.bake != now.bake || s.connected != now.connected) {
      return true;
    }
  }
  return false;
}

// The full comparison runs at most once per frame, while the settings and the dirty mark are
// tested on every call. A handle edited directly after this frame's check shows in the next frame
// unless SetDirty is called.
void Spline::EnsureFresh() {
  const std::int64_t frame = Ctx().time().frameCount();
  const bool settings =
      builtType_ != interpolation || builtClosed_ != closed || builtSamples_ != samplesPerSegment;
  if (!dirty_ && !settings && frame == checkedFrame_) return;
  checkedFrame_ = frame;
  if (dirty_ || Changed()) Rebuild();
}

void Spline::Rebuild() {
  ++version_;
  // The marks that EnsureFresh tests are set before the table is built, because the Evaluate call
  // below comes back through it, as may listeners of OnRefresh; left stale, they would start
  // Rebuild again without end.
  dirty_ = false;
  checkedFrame_ = Ctx().time().frameCount();
  world_ = transform().localToWorldMatrix();
  builtType_ = interpolation;
  builtClosed_ = closed;
  builtSamples_ = samplesPerSegment;

  snaps_.clear();
  points_.clear();
  children_.assign(transform().Children().begin(), transform().Children().end());
  for (SplineControlPoint* cp : ControlPoints()) {
    snaps_.push_back(SnapOf(*cp));
    points_.emplace_back(cp);
  }
  std::vector<SplineSamples::Point> pts;
  for (const Snap& s : snaps_) {
    pts.push_back(
        {{math::MultiplyPoint(world_, s.position), math::MultiplyVector(world_, s.handleIn),
          math::MultiplyVector(world_, s.handleOut), s.autoHandleDistance, s.autoHandles},
         SafeNormalize(math::MultiplyVector(world_, s.normal), math::Up()),
         s.size,
         s.anchor});
  }
  table_.Build(builtType_, builtClosed_, samplesPerSegment, pts);

  junctions_.clear();
  const std::vector<float>& pointDistances = table_.pointDistances();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (snaps_[i].connected) junctions_.push_back({pointDistances[i], points_[i]});
  }
  const float length = table_.length();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    // Without length there is no percent to compute and no direction to face.
    if (!snaps_[i].bake || length <= 0.0f) continue;
    Vector3 dir;
    Vector3 up;
    Evaluate(pointDistances[i] / length, nullptr, &dir, &up);
    points_[i]->transform().SetRotation(math::LookRotation(dir, up));
  }
  // Raised last, so that listeners read the finished table, junctions and baked rotations.
  OnRefresh.Invoke();
}

std::uint64_t Spline::Version() {
  EnsureFresh();
  return version_;
}

int Spline::SegmentCount() {
  EnsureFresh();
  return table_.SegmentCount();
}

float Spline::Length() {
  EnsureFresh();
  return table_.length();
}

// A closed spline wraps: 1.25 gives 0.25, -0.25 gives 0.75 and 1 gives 0. An open one stops at its
// ends. NaN and infinity give 0.
float Spline::ClampPercent(float percent) {
  EnsureFresh();
  if (!std::isfinite(percent)) return 0.0f;
  if (builtClosed_) return percent - std::floor(percent);
  return std::clamp(percent, 0.0f, 1.0f);
}

float Spline::ClampDistance(float distance) {
  EnsureFresh();
  const float length = table_.length();
  if (!std::isfinite(distance) || length <= 0.0f) return 0.0f;
  if (builtClosed_) return WrapDistance(distance, length);
  return std::clamp(distance, 0.0f, length);
}

float Spline::PercentToDistance(float percent) {
  EnsureFresh();
  // On a closed spline percent 1 therefore gives distance 0, not the length.
  return ClampPercent(percent) * table_.length();
}

float Spline::DistanceToPercent(float distance) {
  // ClampDistance refreshes the table, so it must run before the length is read.
  const float d = ClampDistance(distance);
  const float length = table_.length();
  return length > 0.0f ? d / length : 0.0f;
}

void Spline::Evaluate(float percent, Vector3* position, Vector3* direction, Vector3* up) {
  EnsureFresh();
  const auto& samples = table_.samples();
  // A single sample has a place but no direction, so fixed axes stand in; with no samples the
  // spline's own position is used.
  if (samples.size() < 2) {
    if (position) *position = samples.empty() ? transform().position() : samples[0];
    if (direction) *direction = math::Forward();
    if (up) *up = math::Up();
    return;
  }
  table_.Evaluate(ClampPercent(percent) * table_.length(), position, direction, up);
}

// Works in distance and, unlike Evaluate, writes position and rotation without a null test, so
// both must be given. The hint is handed on to the table.
void Spline::EvaluatePose(float distance, int* hint, Vector3* position, Quaternion* rotation) {
  EnsureFresh();
  const auto& samples = table_.samples();
  if (samples.size() < 2) {
    *position = samples.empty() ? transform().position() : samples[0];
    *rotation = math::Identity();
    return;
  }
  const float length = table_.length();
  float d = distance;
  if (!std::isfinite(d)) d = 0.0f;
  d = builtClosed_ ? WrapDistance(d, length) : std::clamp(d, 0.0f, length);
  table_.EvaluatePose(d, hint, position, rotation);
}

Vector3 Spline::EvaluatePosition(float percent) {
  Vector3 p;
  Evaluate(percent, &p, nullptr, nullptr);
  return p;
}

Vector3 Spline::EvaluateDirection(float percent) {
  Vector3 d;
  Evaluate(percent, nullptr, &d, nullptr);
  return d;
}

Vector3 Spline::EvaluateUp(float percent) {
  Vector3 u;
  Evaluate(percent, nullptr, nullptr, &u);
  return u;
}

float Spline::EvaluateSize(float percent) {
  EnsureFresh();
  return table_.SizeAt(ClampPercent(percent) * table_.length());
}

// A point that is not in the built list gives 0, the same as a point at the start.
float Spline::DistanceOf(const SplineControlPoint& point) {
  EnsureFresh();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (points_[i].Get() == &point) return table_.pointDistances()[i];
  }
  return 0.0f;
}

// The next rebuild refills this list in place, so callers must not hold its iterators or entries
// across a change.
const std::vector<Spline::Junction>& Spline::Junctions() {
  EnsureFresh();
  return junctions_;
}

float Spline::GetNearestPercent(const Vector3& q, Vector3* nearest) {
  EnsureFresh();
  const auto& samples = table_.samples();
  if (samples.size() < 2) {
    if (nearest) *nearest = samples.empty() ? transform().position() : samples[0];
    return 0.0f;
  }
  const float d = table_.NearestDistance(q, nearest);
  const float length = table_.length();
  return length > 0.0f ? d / length : 0.0f;
}

}  // namespace engine
