// The spline follower: moves its object along a spline at the speed written
// to it while it is enabled (in the Followers phase of the frame, scaled
// time). Its position is kept in the mode set in its data (relative: a share
// of the length; absolute: a distance), and readable and writable in both;
// speed is in the same unit per second. Positions outside an open spline are
// clamped to its ends and the follower stops at the end, raising OnEnd once
// when it gets there; a closed spline wraps. Disabled, it keeps and reports
// its position but writes nothing (a written position is placed once it is
// enabled again). While enabled, a written position is placed at once.
//
// At a connected control point that its movement reaches or passes, the
// follower asks its selector which connected point to go on from; a point on
// another spline moves it onto that spline at that point, carrying over the
// rest of the step. No selector, or the point it stands on, keeps it on its
// spline. Orientation, when on, turns the object's forward along the
// spline's direction with the spline's up.
#pragma once

#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/spline/Spline.h"

namespace engine {

class SplineFollower;

enum class FollowerPositionMode { Relative, Absolute };

// Picks the connected control point a follower goes on from at a connection.
class ConnectedControlPointsSelector : public Behaviour {
 public:
  using Behaviour::Behaviour;
  virtual SplineControlPoint* SelectConnectedControlPoint(SplineFollower& caller,
                                                          SplineConnection& connection,
                                                          SplineControlPoint& current) = 0;
};

class SplineFollower : public Behaviour {
 public:
  using Behaviour::Behaviour;

  Ref<Spline> spline;
  FollowerPositionMode positionMode = FollowerPositionMode::Relative;
  float position = 0.0f;  // in positionMode
  float speed = 0.0f;     // positionMode units per second
  bool orientToSpline = true;
  Ref<ConnectedControlPointsSelector> connectionSelector;

  // Reached the end of an open spline.
  Event<> OnEnd;
  // Moved onto another spline at a connection.
  Event<Spline&> OnSwitchSpline;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("spline", spline);
    v.Field("positionMode", positionMode);
    v.Field("position", position);
    v.Field("speed", speed);
    v.Field("orientToSpline", orientToSpline);
    v.Field("connectionSelector", connectionSelector);
  }

  void OnEnable() override;
  void OnDisable() override;

  float Position() const { return position; }
  void SetPosition(float value);
  float AbsolutePosition() const;
  void SetAbsolutePosition(float distance);
  float RelativePosition() const;
  void SetRelativePosition(float percent);
  float Speed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  // Keeps the position value in its mode, clamped to the new spline.
  void SetSpline(Spline* newSpline);
  Spline* GetSpline() const { return spline.Get(); }
  bool IsAtEnd() const { return atEnd_; }

  // One frame's step (the follower service calls it).
  void Step(float dt);
  // Writes the object's pose from the present position.
  void Place();

 private:
  friend class SplineFollowerService;
  void MoveBy(float distance);
  void SetDistance(float distance);
  float Length() const;
  int slot_ = -1;
  int hint_ = -1;  // sample of the last placement
  bool atEnd_ = false;
};

// Steps every enabled follower once a frame, in order of enabling.
class SplineFollowerService : public Service {
 public:
  explicit SplineFollowerService(Context& context);
  ~SplineFollowerService() override;

  void Register(SplineFollower& follower);
  void Unregister(SplineFollower& follower);
  std::size_t Count() const { return followers_.size() - holes_; }

 private:
  void Step();
  Context& context_;
  std::vector<SplineFollower*> followers_;
  std::size_t holes_ = 0;
  int hook_ = 0;
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::FollowerPositionMode> {
  static constexpr EnumName<FollowerPositionMode> values[] = {
      {FollowerPositionMode::Relative, "Relative"}, {FollowerPositionMode::Absolute, "Absolute"}};
};
