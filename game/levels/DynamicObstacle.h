// Moving traffic: cars that drive a spawner's path, stop inside red-light
// zones, and crash like any other obstacle.
//
// The pace of a car is the time scale of its path tween: 0 stands, 1 drives
// at the speed drawn for the trip. Starting and stopping ramp the pace over
// `speed x (missing pace) / rate` seconds; a rate of 0 or less (or a ramp of
// no length) sets the pace at once. A pooled car is inactive at the
// spawner's origin with a fresh standing path tween.
//
// Mends and choices:
//  - A crashed car kills its ramp and its sensor leaves every zone without a
//    start event; its sensor handlers are owned by the removed component, so
//    a later release cannot start it.
//  - A reset empties the sensor's zones too (a hidden car gets no exit), so
//    a pooled car is in no zone's list and starts its next trip with none.
//  - A frozen car ignores `StartMove` and `StopMove`; the spawner counts it
//    as driving however it froze.
//  - A car without a path or with a speed of 0 or less (one error line)
//    ends each trip as it starts; a trip of no length ends at its first
//    step. A pooled car ignores the end of a trip and is never queued twice.
//  - A spawner switched off (on a fork's branch not taken) destroys its
//    cars at once when torn down, since it can start no routine.
//  - Teardown and releases walk copies; lists skip destroyed entries; an
//    absent sound zone, front sensor or car body is skipped; an empty
//    template list sends no car (one error line per phase).
//
// Trace: "traffic" {car, state}: sent, stop, go (driving again after a
// stop), pooled, frozen, crashed.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/Tween.h"
#include "game/foundation/Interval.h"
#include "game/foundation/Sound.h"
#include "game/levels/Obstacle.h"

namespace towline {

class RedLight;
class FrontObstacleTrigger;

// The car's red-light sensor: counts the zones tagged "redLight" it is in.
class DynamicObstacleTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Event<> OnEnterFirstRedLight;
  engine::Event<> OnExitLastRedLight;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // Forgets the zone; with no zone left raises `OnExitLastRedLight` (also
  // when the zone was not listed).
  void RemoveRedLight(RedLight& zone);
  // Leaves every zone that lists it, raising nothing.
  void LeaveAllRedLights();
  void Deactivate() { gameObject().SetActive(false); }

  // The live zones the sensor is in, in order of entry.
  std::vector<RedLight*> RedLights() const;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  void DropDeadZones();
  static void AddOnce(std::vector<engine::Ref<RedLight>>& zones, RedLight& zone);

  std::vector<engine::Ref<RedLight>> _redLights;
  // The zones listing this sensor: a release forgets the zone here only.
  std::vector<engine::Ref<RedLight>> _registeredWith;
};

class DynamicObstacle : public Obstacle {
 public:
  using Obstacle::Obstacle;

  static constexpr int kPathResolution = 10;

  engine::Ref<DynamicObstacleTrigger> _triggerModule;
  float _acceleration = 1.0f;
  float _deceleration = 1.0f;
  Interval _speed{0.0f, 30.0f};
  float _offsetX = 0.0f;
  engine::Ref<engine::Transform> _carTransform;
  std::vector<engine::Ref<RedLight>> _redLights;
  engine::Ref<FrontObstacleTrigger> _frontTrigger;
  engine::Ref<engine::Animation> _selfAnimation;
  float _propPlayAnimation = 1.0f;
  engine::Ref<SoundTrigger> soundTrigger;
  bool isStopOnCarRV = false;
  engine::Ref<engine::Collider> selfCollider;

  engine::Event<> OnEndMove;
  engine::Event<> OnCrash;

  bool IsMove() const { return _isMove; }
  bool IsFrozen() const { return _frozen; }
  // Counts as driving for the spawner's send test.
  bool CountsAsDriving() const { return _isMove || _frozen; }
  float RandomSpeed() const { return _randomSpeed; }
  // The pace: the path tween's time scale (0 without one).
  float Pace() const { return _moveTweener.timeScale(); }
  const engine::PathTweener& MoveTweener() const { return _moveTweener; }

  void Init(engine::TweenPath& path);
  void StartMove();
  void ResetPosotion();
  void StopOnCarRV();
  // The freeze of `obstacle` when it is moving traffic (a VIP car's touch).
  static void StopOnCarRV(Obstacle& obstacle);
  void Crash(const engine::Vector3& direction) override;

  template <class V>
  void Visit(V& v) {
    Obstacle::Visit(v);
    v.Field("_triggerModule", _triggerModule);
    v.Field("_acceleration", _acceleration);
    v.Field("_deceleration", _deceleration);
    v.Field("_speed", _speed);
    v.Field("_offsetX", _offsetX);
    v.Field("_carTransform", _carTransform);
    v.Field("_redLights", _redLights);
    v.Field("_frontTrigger", _frontTrigger);
    v.Field("_selfAnimation", _selfAnimation);
    v.Field("_propPlayAnimation", _propPlayAnimation);
    v.Field("soundTrigger", soundTrigger);
    v.Field("isStopOnCarRV", isStopOnCarRV);
    v.Field("selfCollider", selfCollider);
  }

 private:
  void StopMove();
  void SetOffset();
  void CreateMoveTweener();
  void PlayAnimattion();
  void CompletePath();
  // Ramps the pace to `to` over `duration` seconds (at once when it is not
  // above 0 or not finite).
  void RampTo(float to, float duration);
  void Report(std::string_view state) const;

  engine::Ref<engine::TweenPath> _tweenPath;
  engine::PathTweener _moveTweener;
  float _randomSpeed = 0.0f;
  engine::Tweener<float> _accelerationTweener;
  bool _isMove = false;
  bool _frozen = false;
  bool _stopped = false;
  bool _tripError = false;  // said once per car
};

class DynamicObstacleSpawner : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::TweenPath> _tweenPath;
  std::vector<engine::Ref<DynamicObstacle>> _dynamicObstaclesPrefabs;
  Interval _coolDown{0.0f, 25.0f};
  Interval _spawnInterval{0.0f, 25.0f};
  Interval _notSpawnInterval{0.0f, 25.0f};
  float destroyCarsInterval = 0.5f;

  // Starts the main routine.
  void Awake() override;
  // Stops the routines and starts the teardown; switched off, it destroys
  // the cars at once.
  void Destroy();

  // Cars made and not crashed, in order of creation; the pool; the crashed.
  const std::vector<engine::Ref<DynamicObstacle>>& Obstacles() const { return _dynamicObstacles; }
  const std::deque<engine::Ref<DynamicObstacle>>& FreeObstacles() const { return _freeObstacles; }
  const std::vector<engine::Ref<DynamicObstacle>>& CrashedObstacles() const {
    return _crashedObstacles;
  }
  bool IsTearingDown() const { return _teardown.IsRunning(); }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_tweenPath", _tweenPath);
    v.Field("_dynamicObstaclesPrefabs", _dynamicObstaclesPrefabs);
    v.Field("_coolDown", _coolDown);
    v.Field("_spawnInterval", _spawnInterval);
    v.Field("_notSpawnInterval", _notSpawnInterval);
    v.Field("destroyCarsInterval", destroyCarsInterval);
  }

 private:
  engine::Routine MainRoutine();
  engine::Routine SpawnRoutine();
  engine::Routine DestoryRoutine();
  void DestroyCarsNow();
  // Every car out (not pooled) counts as driving.
  bool AllOutDriving() const;
  bool IsFree(const DynamicObstacle& car) const;
  // The longest-waiting pooled car, else a new one; null without templates.
  DynamicObstacle* GetObstacle();
  DynamicObstacle* MakeObstacle();
  void Pool(DynamicObstacle& car);
  void Crashed(DynamicObstacle& car);

  std::vector<engine::Ref<DynamicObstacle>> _dynamicObstacles;
  std::deque<engine::Ref<DynamicObstacle>> _freeObstacles;
  std::vector<engine::Ref<DynamicObstacle>> _crashedObstacles;
  engine::RoutineHandle _spawn;
  engine::RoutineHandle _teardown;
  int _made = 0;
};

}  // namespace towline
