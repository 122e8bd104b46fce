// Path tweens: a transform moved through waypoints, on straight lines or on a
// Catmull-Rom curve through them, at constant speed along the path (the
// eased time maps to a share of the path's length). The path starts at the
// transform's position when the tween starts, then runs through the
// waypoints; a closed path returns to its start.
//
// Orientation along the path looks from the present point to the point
// `lookAhead` (a share of the path, 0.0001 when 0) further on, turning the
// `forward` axis of the object that way. Path modes: Full3D turns freely (with
// `up`, default world up); TopDown2D turns about world Y only; Sidescroller2D
// turns about world Z only; Ignore leaves orientation to Full3D.
// `resolution` is the number of samples per segment of a curved path.
// Incremental loops shift each loop by the path's end minus its start.
//
// TweenPath is the scene-data form: waypoints local to the parent of its
// object (so the path moves with the parent) and the settings code reads to
// build its own path tweens.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace engine {

enum class PathType { Linear, CatmullRom };
enum class PathMode { Ignore, Full3D, TopDown2D, Sidescroller2D };

namespace detail {

// Sampled path geometry with an arc-length table.
class PathShape {
 public:
  void Build(std::vector<Vector3> points, PathType type, bool closed, int resolution);
  float Length() const { return length_; }
  // The point at a share (0..1) of the length.
  Vector3 At(float percent) const;
  const std::vector<Vector3>& Points() const { return points_; }

 private:
  std::vector<Vector3> points_;   // the control points, closing point included
  std::vector<Vector3> samples_;  // along the path
  std::vector<float> lengths_;    // cumulative, per sample
  float length_ = 0.0f;
};

class PathTween final : public TweenBase {
 public:
  std::function<Vector3()> getPosition;
  std::function<void(const Vector3&)> setPosition;
  std::function<void(const Quaternion&)> setRotation;  // set: orientation along the path
  Ref<Transform> mover;
  std::vector<Vector3> waypoints;
  PathType pathType = PathType::Linear;
  PathMode pathMode = PathMode::Full3D;
  int resolution = 10;
  bool closed = false;
  float lookAhead = 0.0f;
  Vector3 forward{0.0f, 0.0f, 1.0f};
  Vector3 up{0.0f, 1.0f, 0.0f};
  PathShape shape;

 protected:
  bool Startup() override;
  void ApplyAt(double pos, int loop) override;

 private:
  Quaternion Orientation(const Vector3& dir) const;
};

}  // namespace detail

class PathTweener : public TweenOptions<PathTweener> {
 public:
  PathTweener() = default;
  explicit PathTweener(std::shared_ptr<detail::PathTween> core)
      : TweenOptions<PathTweener>(std::move(core)) {}

  PathTweener& SetOptions(bool closed);
  // Orients the object along the path; `forward` is its axis that points
  // along the path.
  PathTweener& SetLookAt(float lookAhead, const Vector3& forward = math::Forward());
  PathTweener& SetLookAt(float lookAhead, const Vector3& forward, const Vector3& up);
  // Known once the tween has started.
  float PathLength() const;
  Vector3 PathPoint(float percent) const;

 private:
  detail::PathTween* Path() const;
};

PathTweener DOPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
                   PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                   int resolution = 10);
// Waypoints and movement in the transform's parent space.
PathTweener DOLocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
                        PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                        int resolution = 10);

// A path set up in scene data.
class TweenPath : public Component {
 public:
  using Component::Component;

  std::vector<Vector3> waypoints;  // local to the parent of this object
  float duration = 1.0f;           // seconds, or units per second when speed-based
  bool isSpeedBased = false;
  PathType pathType = PathType::Linear;
  PathMode pathMode = PathMode::Full3D;
  int resolution = 10;
  bool isClosedPath = false;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool orientToPath = true;
  float lookAhead = 0.01f;
  Vector3 forwardDirection{0.0f, 0.0f, 1.0f};
  bool useUpDirection = false;
  Vector3 upDirection{0.0f, 1.0f, 0.0f};
  Ease ease = Ease::Linear;
  UpdateType updateType = UpdateType::Frame;
  float delay = 0.0f;

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("waypoints", waypoints);
    v.Field("duration", duration);
    v.Field("isSpeedBased", isSpeedBased);
    v.Field("pathType", pathType);
    v.Field("pathMode", pathMode);
    v.Field("resolution", resolution);
    v.Field("isClosedPath", isClosedPath);
    v.Field("loops", loops);
    v.Field("loopType", loopType);
    v.Field("orientToPath", orientToPath);
    v.Field("lookAhead", lookAhead);
    v.Field("forwardDirection", forwardDirection);
    v.Field("useUpDirection", useUpDirection);
    v.Field("upDirection", upDirection);
    v.Field("ease", ease);
    v.Field("updateType", updateType);
    v.Field("delay", delay);
  }

  // The waypoints in world space, through the parent's present pose.
  std::vector<Vector3> WorldWaypoints() const;
};

// A path tween of `transform` with every setting of `path`.
PathTweener DOPath(Transform& transform, const TweenPath& path);

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::PathType> {
  static constexpr EnumName<PathType> values[] = {{PathType::Linear, "Linear"},
                                                  {PathType::CatmullRom, "CatmullRom"}};
};

template <>
struct engine::EnumNames<engine::PathMode> {
  static constexpr EnumName<PathMode> values[] = {{PathMode::Ignore, "Ignore"},
                                                  {PathMode::Full3D, "Full3D"},
                                                  {PathMode::TopDown2D, "TopDown2D"},
                                                  {PathMode::Sidescroller2D, "Sidescroller2D"}};
};
