// A level: the root component of a level template, instantiated by its game
// mode at every level load and torn down a slice per frame at the next.
// When it is created it copies the remote settings into itself (passenger
// stops, secondary road and scenery set of its sequence position; car prices
// and VIP flags of its own index; onboarding hints), prepares the road merger
// and routes every car's tap to `OnClickCar`.
//
// `Level` (core) and `TutorialLevel` end at their crusher; `BonusLevel` and
// `MoneyShowerLevel` run a countdown, always end as a win and bank the level
// money first. Level and TutorialLevel share their crusher wiring through
// `YardstickLevel`.
//
// Teardown (`DestroyLevelRoutine`, started on the level by its game mode):
// the scenery under the `levelVisual` roots goes leaves first, at most
// max(1, n / framesToDestroy) objects per frame (n at the start), a frame
// between depth levels, then the root with everything still under it. A
// timed level first destroys its untaken cars, with half the slices, and
// tears the scenery down with the halved count too.
//
// Choices and mends:
//  - A leaf is an object of the list with no child left in the list, so a
//    child that is no part of the scenery (a car parented there meanwhile)
//    cannot hold the teardown back; it goes with its parent.
//  - `framesToDestroy` below 1 (after halving too) counts as 1.
//  - Objects and cars freed meanwhile are skipped.
//  - The settings index is checked against both ends: a negative
//    subsequence position reads nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/spline/Spline.h"
#include "game/foundation/GameSettings.h"
#include "game/levels/DynamicObstacle.h"
#include "game/levels/GenerateSplineModule.h"
#include "game/levels/GiftBox.h"
#include "game/levels/LevelVisual.h"
#include "game/levels/MoneyShower.h"
#include "game/levels/Yardstick.h"
#include "game/truck/CollectableCar.h"
#include "game/truck/MechanicType.h"

namespace towline {

class BonusTimer;
class PlayerController;
class GameplayMoneyCounter;
class YardstickScreen;

class BaseLevel : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // ---- scene data ----
  std::vector<engine::Ref<CollectableCar>> AllCarsOnLevel;
  int framesToDestroy = 10;
  engine::Ref<engine::Spline> spline;
  GenerateSplineModule generateSplineModule;
  int IndexForGameSettings = 0;
  std::string _idForAnalytcs;
  std::vector<engine::Ref<DynamicObstacleSpawner>> dynamicObstacleSpawners;
  std::vector<engine::Ref<engine::GameObject>> levelVisual;
  std::vector<engine::Ref<GiftBox>> GiftBoxes;
  std::vector<engine::Ref<engine::GameObject>> OnboardingObjects;
  bool snowy = false;
  LevelVisual _levelVisualModule;

  // ---- events ----
  engine::Event<bool> OnComplete;
  engine::Event<CollectableCar&> OnClickCar;

  // ---- values ----
  engine::Spline* Spline() const { return spline.Get(); }
  const std::string& IdForAnalytcs() const { return _idForAnalytcs; }
  bool Snowy() const { return snowy; }
  virtual MechanicType Type() const = 0;
  int _indexForGameSettingsPrice() const { return IndexForGameSettings; }
  // The flow's overridden position when the current one is overridden.
  int _indexForSubsequence() const;

  // ---- operations ----
  // The creation step.
  void Awake() override;
  void SetActiveGifts(bool active);
  // The merged road for a branch; none only when the merger has no road.
  engine::Spline* GenerateSpline(engine::Spline* branch);
  void InitVisual(const GameplaySettings& gameplaySettings);
  virtual engine::Routine DestroyLevelRoutine();
  virtual void LevelComplete(bool isWin);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("AllCarsOnLevel", AllCarsOnLevel);
    v.Field("framesToDestroy", framesToDestroy);
    v.Field("spline", spline);
    v.Field("generateSplineModule", generateSplineModule);
    v.Field("IndexForGameSettings", IndexForGameSettings);
    v.Field("_idForAnalytcs", _idForAnalytcs);
    v.Field("dynamicObstacleSpawners", dynamicObstacleSpawners);
    v.Field("levelVisual", levelVisual);
    v.Field("GiftBoxes", GiftBoxes);
    v.Field("OnboardingObjects", OnboardingObjects);
    v.Field("snowy", snowy);
    v.Field("_levelVisualModule", _levelVisualModule);
  }

 protected:
  void DestroyDynamicObstacles();
  // The base teardown with `frames` slices.
  engine::Routine DestroyVisualRoutine(int frames);

 private:
  void SetCarPrices(const GameplaySettings& gameplaySettings);
  void SetOnboarding(const GameplaySettings& gameplaySettings);
  void RouteCars();
};

// The timed levels.
class BaseBonusLevel : public BaseLevel {
 public:
  using BaseLevel::BaseLevel;

  int time = 70;

  int Time() const { return time; }
  void SetTimer(BonusTimer* bonusTimer);
  void SetPlayer(PlayerController* playerController);
  MechanicType Type() const override { return MechanicType::Bonus; }
  engine::Routine DestroyLevelRoutine() override;
  void LevelComplete(bool isWin) override;
  virtual void StartTimer();

  template <class V>
  void Visit(V& v) {
    BaseLevel::Visit(v);
    v.Field("time", time);
  }

 protected:
  PlayerController* Player() const;
  // The countdown with its stop test.
  void StartTimer(std::function<bool()> isCanStop);

  engine::Ref<BonusTimer> timer;
  engine::Ref<PlayerController> player;
};

class BonusLevel : public BaseBonusLevel {
 public:
  using BaseBonusLevel::BaseBonusLevel;
};

class MoneyShowerLevel : public BaseBonusLevel {
 public:
  using BaseBonusLevel::BaseBonusLevel;

  std::vector<engine::Ref<MoneyShower>> moneyShowers;

  MechanicType Type() const override { return MechanicType::MoneyShower; }
  // Also waits for every shower to stop pouring.
  void StartTimer() override;

  template <class V>
  void Visit(V& v) {
    BaseBonusLevel::Visit(v);
    v.Field("moneyShowers", moneyShowers);
  }
};

// The levels that end at a crusher.
class YardstickLevel : public BaseLevel {
 public:
  using BaseLevel::BaseLevel;

  engine::Ref<Yardstick> _yardstick;
  float removeNotTakenCarsInterval = 0.5f;
  std::vector<engine::Ref<CollectableCar>> carsForDestroy;
  engine::Event<int> OnAddMoney;

  // The level start: every active car under the level.
  void Start() override;
  void Init(GameplayMoneyCounter* gameplayMoneyCounter, YardstickScreen* yardstickScreen);

  template <class V>
  void Visit(V& v) {
    BaseLevel::Visit(v);
    v.Field("_yardstick", _yardstick);
    v.Field("removeNotTakenCarsInterval", removeNotTakenCarsInterval);
  }

 private:
  void OnYardstickStart();
  engine::Routine RemoveNotTakenCars();
};

class Level : public YardstickLevel {
 public:
  using YardstickLevel::YardstickLevel;
  MechanicType Type() const override { return MechanicType::Core; }
};

class TutorialLevel : public YardstickLevel {
 public:
  using YardstickLevel::YardstickLevel;
  MechanicType Type() const override { return MechanicType::Tutorial; }
};

}  // namespace towline
