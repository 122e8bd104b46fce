/*
 * Moves a transform along a path measured by length, so equal shares of eased time cover equal
 * distances. The factories fill a tween with waypoints and with access to world or parent space,
 * then hand it to the manager. At start the present position joins the waypoints, and the shape is
 * sampled into matching tables of points and cumulative lengths. A step eases the clock into a
 * share of the length, looks up the point, writes it and, if a look-at was set, turns the object.
 */
#include "engine/tween/PathTween.h"

#include <algorithm>

namespace engine {

namespace detail {

namespace {

// Runs from p1 to p2, with p0 and p3 shaping the ends: t = 0 leaves 0.5 * 2 * p1, and at t = 1 the
// other terms cancel to p2, so neighbouring segments meet.
Vector3 CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                   float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

}  // namespace

void PathShape::Build(std::vector<Vector3> points, PathType type, bool closed, int resolution) {
  if (closed && points.size() > 1 && points.front() != points.back()) {
    points.push_back(points.front());
  }
  points_ = std::move(points);
  samples_.clear();
  lengths_.clear();
  length_ = 0.0f;
  const std::size_t n = points_.size();
  if (n == 0) return;
  samples_.push_back(points_[0]);
  lengths_.push_back(0.0f);
  // A straight segment needs just its end. Four open points on a curve at resolution 10 give 1 + 3
  // * 10 = 31 samples.
  const int steps = type == PathType::Linear ? 1 : std::max(1, resolution);
  auto at = [&](long i) -> Vector3 {
    const long last = static_cast<long>(n) - 1;
    if (i >= 0 && i <= last) return points_[static_cast<std::size_t>(i)];
    if (closed && last > 0) {
      // The closing point repeats the first: wrap over the distinct points.
      const long m = last;
      // With points A B C A, last is 3: index -1 gives 2 (C) and index 4 gives 1 (B), so the curve
      // crosses its seam without a kink.
      return points_[static_cast<std::size_t>(((i % m) + m) % m)];
    }
    // An open end gets a mirrored neighbour: points 0 and 10 put one at -10, so the curve leaves
    // the first point towards the second.
    if (i < 0) return n > 1 ? 2.0f * points_[0] - points_[1] : points_[0];
    return n > 1 ? 2.0f * points_[n - 1] - points_[n - 2] : points_[n - 1];
  };
  for (std::size_t s = 0; s + 1 < n; ++s) {
    const long i = static_cast<long>(s);
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      const Vector3 p = type == PathType::Linear
                            ? math::Lerp(points_[s], points_[s + 1], t)
                            : CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), t);
      length_ += glm::length(p - samples_.back());
      samples_.push_back(p);
      lengths_.push_back(length_);
    }
  }
}

Vector3 PathShape::At(float percent) const {
  if (samples_.empty()) return Vector3(0.0f);
  if (length_ <= 0.0f || samples_.size() == 1) return samples_.front();
  const float d = std::clamp(percent, 0.0f, 1.0f) * length_;
  // The first entry at or past d ends the chord to blend. Lengths 0, 1, 4 at 0.5 give d = 2, index
  // 2, span 3 and f = 1/3.
  const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), d);
  if (it == lengths_.begin()) return samples_.front();
  if (it == lengths_.end()) return samples_.back();
  const std::size_t i = static_cast<std::size_t>(it - lengths_.begin());
  const float span = lengths_[i] - lengths_[i - 1];
  const float f = span > 0.0f ? (d - lengths_[i - 1]) / span : 0.0f;
  return math::Lerp(samples_[i - 1], samples_[i], f);
}

bool PathTween::Startup() {
  if (!TargetAlive()) return false;
  std::vector<Vector3> pts;
  pts.reserve(waypoints.size() + 2);
  pts.push_back(getPosition());
  pts.insert(pts.end(), waypoints.begin(), waypoints.end());
  shape.Build(std::move(pts), pathType, closed, resolution);
  const double len = shape.Length();
  // Speed 5 on a path of length 20 gives 4 seconds; a speed of 0 gives 0, which Advance treats as
  // an instant loop.
  runDuration = speedBased ? (duration > 0.0 ? len / duration : 0.0) : duration;
  return true;
}

Quaternion PathTween::Orientation(const Vector3& dir) const {
  switch (pathMode) {
    case PathMode::TopDown2D: {
      const Vector3 flat(dir.x, 0.0f, dir.z);
      const Vector3 f(forward.x, 0.0f, forward.z);
      return math::LookRotation(flat, math::Up()) *
             math::Inverse(math::LookRotation(f, math::Up()));
    }
    case PathMode::Sidescroller2D:
      return math::FromToRotation(Vector3(forward.x, forward.y, 0.0f), Vector3(dir.x, dir.y, 0.0f));
    case PathMode::Ignore:
    case PathMode::Full3D:
      break;
  }
  // The right factor acts first and undoes the look rotation of `forward`; the left one then faces
  // `dir`, which brings the object's own axis onto it.
  return math::LookRotation(dir, up) * math::Inverse(math::LookRotation(forward, up));
}

void PathTween::ApplyAt(double pos, int loop) {
  // A zero duration shows the end of the path, or its start on an odd yoyo loop after the flip
  // below.
  double t = runDuration > 0.0 ? pos / runDuration : 1.0;
  const bool back = loopType == LoopType::Yoyo && (loop & 1) != 0;
  if (back) t = 1.0 - t;
  const float e = EaseValue(ease, static_cast<float>(t), overshoot);
  Vector3 offset(0.0f);
  const auto& pts = shape.Points();
  if (loopType == LoopType::Incremental && !pts.empty()) {
    // Loop 2 of a path from 0 to 5 is shifted by 10; a closed path ends where it starts, so its
    // shift is zero.
    offset = (pts.back() - pts.front()) * static_cast<float>(loop);
  }
  if (!TargetAlive()) return;
  const Vector3 p = shape.At(e);
  setPosition(p + offset);
  if (!setRotation || !TargetAlive()) return;
  const float ahead = lookAhead > 0.0f ? lookAhead : 0.0001f;
  const float sign = back ? -1.0f : 1.0f;
  // On a backward loop e falls, so the point ahead has the lower share and the object faces its
  // travel.
  float next = e + sign * ahead;
  Vector3 dir;
  if (closed) {
    next -= std::floor(next);
    dir = shape.At(next) - p;
  } else if (next > 1.0f || next < 0.0f) {
    // Nothing lies beyond an open end, so the heading comes from the point behind: at e = 1 with
    // 0.01 ahead, from 0.99 to 1.
    dir = p - shape.At(std::clamp(e - sign * ahead, 0.0f, 1.0f));
  } else {
    dir = shape.At(next) - p;
  }
  // Points this close give no heading, so the last rotation stays.
  if (glm::length(dir) <= math::kNormalizeEpsilon) return;
  setRotation(Orientation(dir));
}

}  // namespace detail

detail::PathTween* PathTweener::Path() const {
  return Live() ? static_cast<detail::PathTween*>(Live()) : nullptr;
}

PathTweener& PathTweener::SetOptions(bool closed) {
  // Build reads this at start and ApplyAt while running, so a later change would wrap over a shape
  // sampled as open.
  if (auto* p = Path(); p && !p->started) p->closed = closed;
  return *this;
}

PathTweener& PathTweener::SetLookAt(float lookAhead, const Vector3& forward) {
  return SetLookAt(lookAhead, forward, math::Up());
}

PathTweener& PathTweener::SetLookAt(float lookAhead, const Vector3& forward, const Vector3& up) {
  auto* p = Path();
  if (p == nullptr) return *this;
  p->lookAhead = std::clamp(lookAhead, 0.0f, 1.0f);
  p->forward = forward;
  p->up = up;
  // Filling this slot turns orientation on. ApplyAt reads it on each step, so unlike SetOptions
  // this also works on a running tween.
  p->setRotation = [t = p->mover](const Quaternion& q) {
    if (t.IsAlive()) t->SetRotation(q);
  };
  return *this;
}

float PathTweener::PathLength() const {
  return core_ ? static_cast<detail::PathTween*>(core_.get())->shape.Length() : 0.0f;
}

Vector3 PathTweener::PathPoint(float percent) const {
  return core_ ? static_cast<detail::PathTween*>(core_.get())->shape.At(percent) : Vector3(0.0f);
}

namespace {

PathTweener MakePath(Transform& t, bool local, std::vector<Vector3> waypoints, float duration,
                     PathType type, PathMode mode, int resolution) {
  auto core = std::make_shared<detail::PathTween>();
  Ref<Transform> p(t);
  core->mover = p;
  core->getPosition = [p, local]() {
    if (!p) return Vector3(0.0f);
    return local ? p->localPosition() : p->position();
  };
  core->setPosition = [p, local](const Vector3& v) {
    if (!p.IsAlive()) return;
    if (local) {
      p->SetLocalPosition(v);
    } else {
      p->SetPosition(v);
    }
  };
  core->waypoints = std::move(waypoints);
  core->pathType = type;
  core->pathMode = mode;
  core->resolution = std::max(1, resolution);
  core->duration = duration > 0.0f ? duration : 0.0;
  core->ease = Ease::Linear;
  // Ties the tween to the transform: TargetAlive fails once that is destroyed.
  core->target = t.Anchor();
  TweenManager::Of(t.Ctx()).Adopt(core);
  return PathTweener(std::move(core));
}

}  // namespace

PathTweener DOPath(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type,
                   PathMode mode, int resolution) {
  return MakePath(t, false, std::move(waypoints), duration, type, mode, resolution);
}

PathTweener DOLocalPath(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type,
                        PathMode mode, int resolution) {
  return MakePath(t, true, std::move(waypoints), duration, type, mode, resolution);
}

std::vector<Vector3> TweenPath::WorldWaypoints() const {
  std::vector<Vector3> out;
  out.reserve(waypoints.size());
  const Transform* parent = transform().parent();
  for (const Vector3& w : waypoints) out.push_back(parent ? parent->TransformPoint(w) : w);
  return out;
}

PathTweener DOPath(Transform& t, const TweenPath& path) {
  // The waypoints are fixed in world space at this call; a parent that moves later does not carry
  // them along.
  PathTweener tw = DOPath(t, path.WorldWaypoints(), path.duration, path.pathType, path.pathMode,
                          path.resolution);
  tw.SetOptions(path.isClosedPath)
      .SetSpeedBased(path.isSpeedBased)
      .SetLoops(path.loops, path.loopType)
      .SetEase(path.ease)
      .SetDelay(path.delay)
      .SetUpdate(path.updateType);
  if (path.orientToPath) {
    if (path.useUpDirection) {
      tw.SetLookAt(path.lookAhead, path.forwardDirection, path.upDirection);
    } else {
      tw.SetLookAt(path.lookAhead, path.forwardDirection);
    }
  }
  return tw;
}

}  // namespace engine
