/*
 * Drives cars along a spawner's path by changing the time scale of one path tween per trip. The
 * sensor's first-zone and last-zone events call `StopMove` and `StartMove`. The end of the path
 * raises `OnEndMove`, on which the spawner resets and queues the car; a crash raises `OnCrash`,
 * which takes it out of both the list of usable cars and the pool. `Init` must run before
 * `StartMove`, since it wires the sensor and builds the tween. Handlers may destroy the car, so
 * code that goes on after an event first checks that its object is alive.
 */
#include "game/levels/DynamicObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/data/Prefab.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/RedLight.h"

namespace towline {

// [SECTION] The sensor

void DynamicObstacleTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(RedLight::kTag)) return;
  // Destroyed zones go first: a dead entry would make the list look occupied, and the stop for
  // this new zone would be left out.
  DropDeadZones();
  if (_redLights.empty()) OnEnterFirstRedLight.Invoke();
  if (!IsAlive()) return;
  RedLight* zone = other.GetComponent<RedLight>();
  // The tag alone makes a collider a zone; a missing component is added on first contact.
  if (zone == nullptr) zone = &other.gameObject().AddComponent<RedLight>();
  zone->AddTrigger(*this);
  AddOnce(_registeredWith, *zone);
  AddOnce(_redLights, *zone);
}

void DynamicObstacleTrigger::AddOnce(std::vector<engine::Ref<RedLight>>& zones, RedLight& zone) {
  if (std::find(zones.begin(), zones.end(), &zone) == zones.end()) zones.emplace_back(zone);
}

void DynamicObstacleTrigger::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(RedLight::kTag)) return;
  RedLight* zone = other.GetComponent<RedLight>();
  if (zone == nullptr) zone = &other.gameObject().AddComponent<RedLight>();
  zone->RemoveTrigger(*this);
  std::erase(_registeredWith, engine::Ref<RedLight>(zone));
  RemoveRedLight(*zone);
}

void DynamicObstacleTrigger::RemoveRedLight(RedLight& zone) {
  const auto it = std::find(_redLights.begin(), _redLights.end(), &zone);
  if (it != _redLights.end()) _redLights.erase(it);
  DropDeadZones();
  if (_redLights.empty()) OnExitLastRedLight.Invoke();
}

void DynamicObstacleTrigger::LeaveAllRedLights() {
  // A released zone keeps the sensor listed until it leaves, which a hidden
  // or crashed car never does.
  const auto zones = std::move(_registeredWith);
  // The loop walks the moved-out list, and both members are empty before the first
  // `RemoveTrigger`, so a call back into this sensor cannot disturb the walk.
  _registeredWith.clear();
  _redLights.clear();
  for (const auto& zone : zones) {
    if (zone.IsAlive()) zone->RemoveTrigger(*this);
  }
}

std::vector<RedLight*> DynamicObstacleTrigger::RedLights() const { return LiveTargets(_redLights); }

void DynamicObstacleTrigger::DropDeadZones() {
  std::erase_if(_redLights, [](const engine::Ref<RedLight>& zone) { return !zone.IsAlive(); });
}

// [SECTION] The car

void DynamicObstacle::Init(engine::TweenPath& path) {
  _tweenPath = path;
  if (DynamicObstacleTrigger* sensor = _triggerModule.Get()) {
    sensor->OnEnterFirstRedLight.Add(*this, [this] { StopMove(); });
    sensor->OnExitLastRedLight.Add(*this, [this] { StartMove(); });
  }
  if (FrontObstacleTrigger* front = _frontTrigger.Get()) {
    front->OnEnterCar.Add(*this, [this] { PlayAnimattion(); });
  }
  // The offset shifts the car body, not the root that follows the waypoints. It is drawn once per
  // car and kept through pooling: with `_offsetX` 2 the body sits somewhere from -2 to 2 beside
  // the path.
  SetOffset();
  CreateMoveTweener();
}

void DynamicObstacle::SetOffset() {
  engine::Transform* body = _carTransform.Get();
  if (body == nullptr) return;
  body->SetLocalPosition({Ctx().random().Range(-_offsetX, _offsetX), 0.0f, 0.0f});
}

void DynamicObstacle::CreateMoveTweener() {
  // Each trip draws its own speed, so a pooled car may return faster or slower than it left.
  _randomSpeed = _speed.RandomValue(Ctx().random());
  _moveTweener.Kill(false);
  const engine::TweenPath* path = _tweenPath.Get();
  // The negated test also catches a NaN speed. The old tween is already killed here, so
  // `StartMove` finds none active and ends the trip.
  if (path == nullptr || !(_randomSpeed > 0.0f)) {
    if (!_tripError) {
      Ctx().log().Error("DynamicObstacle " + gameObject().name() +
                        (path == nullptr ? " has no path" : " needs a speed above 0"));
    }
    _tripError = true;
    return;
  }
  _moveTweener = engine::DOPath(transform(), path->WorldWaypoints(), _randomSpeed, path->pathType,
                                path->pathMode, kPathResolution);
  _moveTweener.SetOptions(path->isClosedPath)
      .SetSpeedBased(true)
      .SetLoops(path->loops, path->loopType)
      .SetLookAt(path->lookAhead, path->forwardDirection)
      .SetEase(path->ease)
      .SetUpdate(path->updateType)
      .SetTarget(*this)
      .OnComplete([this] { CompletePath(); });
  // A new tween stands still until `StartMove` ramps it up; at its normal rate it would drive off
  // as soon as it was built.
  _moveTweener.SetTimeScaleNow(0.0f);
}

void DynamicObstacle::RampTo(float to, float duration) {
  // An older ramp still running would pull the pace toward its own target against the new one.
  _accelerationTweener.Kill(false);
  if (!(duration > 0.0f) || !std::isfinite(duration)) {
    _moveTweener.SetTimeScaleNow(to);
    return;
  }
  _accelerationTweener = engine::DOTimeScale(_moveTweener, to, duration);
  _accelerationTweener.SetTarget(*this);
}

void DynamicObstacle::StartMove() {
  if (_isMove || _frozen || IsDestroyed()) return;
  _isMove = true;
  gameObject().SetActive(true);
  // A first start is reported as "sent" by the spawner, so "go" is kept for a start after a stop.
  if (_stopped) Report("go");
  _stopped = false;
  // No trip to drive (no path or speed): it ends at once.
  if (!_moveTweener.IsActive()) {
    CompletePath();
    return;
  }
  // The ramp starts from the present pace, so a car released while still braking needs less time:
  // speed 10, acceleration 5 and pace 0.4 give 10 x 0.6 / 5 = 1.2 s.
  const float s = Pace();
  // A rate of 0 or less ramps at once.
  RampTo(1.0f, _acceleration > 0.0f ? _randomSpeed * (1.0f - s) / _acceleration : 0.0f);
  if (FrontObstacleTrigger* front = _frontTrigger.Get()) front->Restart();
}

void DynamicObstacle::StopMove() {
  if (!_isMove || _frozen) return;
  _isMove = false;
  _stopped = true;
  Report("stop");
  const float s = Pace();
  // Full pace at speed 10 with deceleration 4 takes 10 x 1 / 4 = 2.5 s to stand.
  RampTo(0.0f, _deceleration > 0.0f ? _randomSpeed * s / _deceleration : 0.0f);
}

void DynamicObstacle::PlayAnimattion() {
  if (!_isMove) return;
  const float r = Ctx().random().Value();
  // The second test makes a chance of 1 certain even when the draw is exactly 1, which `r < 1`
  // would reject.
  if (r < _propPlayAnimation || Extansions::IsEqFloat(_propPlayAnimation, 1.0f)) {
    Extansions::SafePlay(_selfAnimation);
  }
}

void DynamicObstacle::CompletePath() {
  // A trip of no length ends at its first step, also when pooled.
  if (!gameObject().activeSelf()) return;
  const engine::Ref<DynamicObstacle> self(this);
  OnEndMove.Invoke();
  if (!self.IsAlive()) return;
  // These are the zones set in the car's own data, not the ones its sensor is in. The copy keeps
  // the walk valid if a `Deactivate` changes the list.
  for (const auto& zone : std::vector<engine::Ref<RedLight>>(_redLights)) {
    if (zone.IsAlive()) zone->Deactivate();
  }
}

void DynamicObstacle::ResetPosotion() {
  transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
  transform().SetLocalRotation(engine::math::Identity());
  CreateMoveTweener();
  _accelerationTweener.Kill(false);
  if (DynamicObstacleTrigger* sensor = _triggerModule.Get()) sensor->LeaveAllRedLights();
  gameObject().SetActive(false);
  _isMove = false;
  _stopped = false;
  Report("pooled");
}

void DynamicObstacle::StopOnCarRV() {
  if (!isStopOnCarRV || _frozen || IsDestroyed()) return;
  // Nothing in the class clears this flag, so a freeze is final. The pace drops to 0 without a
  // ramp.
  _frozen = true;
  _accelerationTweener.Kill(false);
  _moveTweener.SetTimeScaleNow(0.0f);
  if (engine::Collider* collider = selfCollider.Get()) collider->SetEnabled(false);
  Report("frozen");
}

void DynamicObstacle::StopOnCarRV(Obstacle& obstacle) {
  if (auto* traffic = dynamic_cast<DynamicObstacle*>(&obstacle)) traffic->StopOnCarRV();
}

void DynamicObstacle::Crash(const engine::Vector3& direction) {
  if (IsDestroyed()) return;
  _moveTweener.Kill(false);
  _accelerationTweener.Kill(false);
  Report("crashed");
  const engine::Ref<DynamicObstacle> self(this);
  // Raised before the base crash, so the spawner can still move the car to its crashed list while
  // the component exists.
  OnCrash.Invoke();
  if (!self.IsAlive()) return;
  if (DynamicObstacleTrigger* sensor = _triggerModule.Get()) {
    sensor->LeaveAllRedLights();
    sensor->gameObject().SetActive(false);
  }
  _isMove = false;
  if (SoundTrigger* sound = soundTrigger.Get()) sound->Deactivate();
  // This comes last because the base crash removes this component.
  Obstacle::Crash(direction);
}

void DynamicObstacle::Report(std::string_view state) const {
  RunEvents::Report(*this, "traffic", {{"car", gameObject().name()}, {"state", state}});
}

// [SECTION] The spawner

void DynamicObstacleSpawner::Awake() { StartRoutine(MainRoutine()); }

engine::Routine DynamicObstacleSpawner::MainRoutine() {
  while (true) {
    // Sending windows alternate with pauses, and each window begins with a new cooldown. With a
    // window of 10 s, a pause of 5 s and a cooldown of 3 s, cars leave at about 3, 6 and 9 s, then
    // at 18 s. Cars already out drive on through the pause.
    _spawn = StartRoutine(SpawnRoutine());
    co_await engine::WaitSeconds(_spawnInterval.RandomValue(Ctx().random()));
    StopRoutine(_spawn);
    co_await engine::WaitSeconds(_notSpawnInterval.RandomValue(Ctx().random()));
  }
}

engine::Routine DynamicObstacleSpawner::SpawnRoutine() {
  while (true) {
    co_await engine::WaitSeconds(_coolDown.RandomValue(Ctx().random()));
    co_await engine::WaitUntil([this] { return AllOutDriving(); });
    DynamicObstacle* car = GetObstacle();
    // Without a car to send, this window is over; the next one tries again.
    if (car == nullptr) co_return;
    RunEvents::Report(*this, "traffic", {{"car", car->gameObject().name()}, {"state", "sent"}});
    car->StartMove();
  }
}

bool DynamicObstacleSpawner::IsFree(const DynamicObstacle& car) const {
  return std::find(_freeObstacles.begin(), _freeObstacles.end(), &car) != _freeObstacles.end();
}

bool DynamicObstacleSpawner::AllOutDriving() const {
  // One car standing at a light holds back the next, so none is sent in behind it. Pooled cars do
  // not move either and need their own test. With no cars yet the result is true, which lets the
  // first one out.
  return std::all_of(_dynamicObstacles.begin(), _dynamicObstacles.end(), [this](const auto& car) {
    return !car.IsAlive() || IsFree(*car) || car->CountsAsDriving();
  });
}

DynamicObstacle* DynamicObstacleSpawner::GetObstacle() {
  while (!_freeObstacles.empty()) {
    const engine::Ref<DynamicObstacle> car = _freeObstacles.front();
    // The car leaves the pool before its start, so a trip that ends at once can queue it again.
    _freeObstacles.pop_front();
    if (car.IsAlive()) return car.Get();
  }
  return MakeObstacle();
}

DynamicObstacle* DynamicObstacleSpawner::MakeObstacle() {
  const std::vector<DynamicObstacle*> templates = LiveTargets(_dynamicObstaclesPrefabs);
  engine::TweenPath* path = _tweenPath.Get();
  if (templates.empty() || path == nullptr) {
    Ctx().log().Error("DynamicObstacleSpawner " + gameObject().name() +
                      (templates.empty() ? " has no car template" : " has no path"));
    return nullptr;
  }
  DynamicObstacle& original = *Extansions::GetRandom(templates, Ctx().random());
  DynamicObstacle* made = engine::Instantiate(original, &transform());
  if (made == nullptr) return nullptr;
  made->gameObject().SetName(original.gameObject().name() + " " + std::to_string(++_made));
  made->transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
  made->transform().SetLocalRotation(engine::math::Identity());
  made->Init(*path);
  made->OnEndMove.Add(*this, [this, car = engine::Ref<DynamicObstacle>(made)] {
    if (car.IsAlive()) Pool(*car);
  });
  made->OnCrash.Add(*this, [this, car = engine::Ref<DynamicObstacle>(made)] {
    if (car) Crashed(*car);
  });
  _dynamicObstacles.emplace_back(*made);
  return made;
}

void DynamicObstacleSpawner::Pool(DynamicObstacle& car) {
  if (IsFree(car)) return;
  // The reset comes before the queueing, so a car in the pool is already hidden and ready for its
  // next trip.
  car.ResetPosotion();
  _freeObstacles.emplace_back(car);
}

void DynamicObstacleSpawner::Crashed(DynamicObstacle& car) {
  std::erase(_dynamicObstacles, engine::Ref<DynamicObstacle>(car));
  std::erase(_freeObstacles, engine::Ref<DynamicObstacle>(car));
  _crashedObstacles.emplace_back(car);
}

void DynamicObstacleSpawner::Destroy() {
  // Sending must end first, or a new car could appear that the teardown's copy of the list does
  // not hold.
  StopAllRoutines();
  // Switched off with its road (a fork's branch not taken), the spawner can
  // run no routine: its cars go at once instead of one per interval.
  if (!gameObject().activeInHierarchy()) {
    DestroyCarsNow();
    return;
  }
  _teardown = StartRoutine(DestoryRoutine());
}

void DynamicObstacleSpawner::DestroyCarsNow() {
  for (const auto& car : std::vector(_dynamicObstacles)) {
    if (car) Ctx().Destroy(car->gameObject());
  }
  for (const auto& car : std::vector(_crashedObstacles)) {
    if (car.IsAlive()) Ctx().Destroy(car->gameObject());
  }
}

engine::Routine DynamicObstacleSpawner::DestoryRoutine() {
  const auto cars = _dynamicObstacles;
  // The wait follows each entry, destroyed ones included: three cars and two crashed ones at 0.5 s
  // are handled at 0, 0.5, 1, 1.5 and 2 s, and the routine ends at 2.5 s.
  for (const auto& car : cars) {
    if (car) Ctx().Destroy(car->gameObject());
    co_await engine::WaitSeconds(destroyCarsInterval);
  }
  const auto crashed = _crashedObstacles;
  for (const auto& car : crashed) {
    // The base crash removes the obstacle component: its body stays with
    // the level.
    if (car.IsAlive()) Ctx().Destroy(car->gameObject());
    co_await engine::WaitSeconds(destroyCarsInterval);
  }
}

}  // namespace towline
