// Road obstacles and their contact rules. An obstacle knows nothing of the
// truck: the truck's contact logic reads the rule set of the kind of contact,
// then calls back `Crash` (to knock it away) and `Hit`.
//
// `Crash` removes the obstacle component with the engine's deferred destroy:
// lookups stop finding it at once, while a reference already held keeps
// working until the frame's end, so a `Hit` right after still reaches the
// subscribers owned by others. Crashing an obstacle already knocked away does
// nothing. Without a body the other steps still run, with one error line.
#pragma once

#include <optional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Operations.h"
#include "engine/core/Reflect.h"
#include "engine/physics/RigidBody.h"
#include "game/levels/BaseTrigger.h"

namespace towline {

enum class LoseCarCount : int { One = 0, All = 1 };

class CollisionSettings {
 public:
  towline::LoseCarCount _loseCarCount = towline::LoseCarCount::One;
  bool _crashObstacle = false;
  float _pushForce = 0.0f;

  towline::LoseCarCount LoseCarCount() const { return _loseCarCount; }
  bool CrashObstacle() const { return _crashObstacle; }
  float PushForce() const { return _pushForce; }

  template <class V>
  void Visit(V& v) {
    v.Field("_loseCarCount", _loseCarCount);
    v.Field("_crashObstacle", _crashObstacle);
    v.Field("_pushForce", _pushForce);
  }
};

class PlayerCollisionSettings : public CollisionSettings {
 public:
  bool _gameOverOnEmptyStack = false;

  bool GameOverOnEmptyStack() const { return _gameOverOnEmptyStack; }

  template <class V>
  void Visit(V& v) {
    CollisionSettings::Visit(v);
    v.Field("_gameOverOnEmptyStack", _gameOverOnEmptyStack);
  }
};

class PlayerSideCollisionSettings : public PlayerCollisionSettings {};

class PlayerFrontCollisionSettings : public PlayerCollisionSettings {
 public:
  float _damageCost = 0.1f;

  float DamageCost() const { return _damageCost; }

  template <class V>
  void Visit(V& v) {
    PlayerCollisionSettings::Visit(v);
    v.Field("_damageCost", _damageCost);
  }
};

class CollectableCarCollisionSettings : public CollisionSettings {};

class Obstacle : public BaseTrigger {
 public:
  using BaseTrigger::BaseTrigger;

  float _pushForce = 50.0f;
  engine::Ref<engine::Transform> _directionPoint;
  towline::PlayerSideCollisionSettings _playerSideCollisionSettings;
  towline::PlayerFrontCollisionSettings _playerFrontCollisionSettings;
  towline::CollectableCarCollisionSettings _collectableCarCollisionSettings;
  engine::Ref<engine::RigidBody> _selfRigidbody;
  float _rotateMultiplicator = 180.0f;
  engine::EventList _onCrashEvent;
  // Null unless the data names the obstacle.
  std::optional<std::string> _analyticsId;

  engine::Event<> OnHit;

  float PushForce() const { return _pushForce; }
  // The set direction point, else the obstacle's own transform.
  engine::Transform& DirectionPoint() const;
  const towline::PlayerSideCollisionSettings& PlayerSideCollisionSettings() const {
    return _playerSideCollisionSettings;
  }
  const towline::PlayerFrontCollisionSettings& PlayerFrontCollisionSettings() const {
    return _playerFrontCollisionSettings;
  }
  const towline::CollectableCarCollisionSettings& CollectableCarCollisionSettings() const {
    return _collectableCarCollisionSettings;
  }
  const std::optional<std::string>& AnalyticsId() const { return _analyticsId; }

  void Hit() { OnHit.Invoke(); }
  // `direction` is the impulse itself (direction times magnitude).
  virtual void Crash(const engine::Vector3& direction);

  template <class V>
  void Visit(V& v) {
    BaseTrigger::Visit(v);
    v.Field("_pushForce", _pushForce);
    v.Field("_directionPoint", _directionPoint);
    v.Field("_playerSideCollisionSettings", _playerSideCollisionSettings);
    v.Field("_playerFrontCollisionSettings", _playerFrontCollisionSettings);
    v.Field("_collectableCarCollisionSettings", _collectableCarCollisionSettings);
    v.Field("_selfRigidbody", _selfRigidbody);
    v.Field("_rotateMultiplicator", _rotateMultiplicator);
    v.Field("_onCrashEvent", _onCrashEvent);
    v.Field("_analyticsId", _analyticsId);
  }
};

// The swinging arm of a toll barrier.
class Barrier : public Obstacle {
 public:
  using Obstacle::Obstacle;

  engine::Ref<engine::Animator> Anim;
  std::string OpenTriggerName = "open";
  engine::Ref<engine::GameObject> _moneyLostText;

  // Sets the opening trigger; with `enableMoneyLostText` also shows the label.
  void Open(bool enableMoneyLostText);

  template <class V>
  void Visit(V& v) {
    Obstacle::Visit(v);
    v.Field("Anim", Anim);
    v.Field("OpenTriggerName", OpenTriggerName);
    v.Field("_moneyLostText", _moneyLostText);
  }
};

// A road bump: not an obstacle, only the price loss and its analytics id.
class Hummock : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  float _damageCost = 0.1f;
  std::string _analyticsId = "splitRoad";

  float DamageCost() const { return _damageCost; }
  const std::string& AnalyticsId() const { return _analyticsId; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_damageCost", _damageCost);
    v.Field("_analyticsId", _analyticsId);
  }
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::LoseCarCount> {
  static constexpr EnumName<towline::LoseCarCount> values[] = {{towline::LoseCarCount::One, "One"},
                                                               {towline::LoseCarCount::All, "All"}};
};
