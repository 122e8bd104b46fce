// The game modes: one component per type of level (core, tutorial, timed
// collecting, money shower), each driving its own canvas. A mode spawns the
// level it is given under `_levelsParent`, puts the truck on its road, shows
// the start screen; the canvas's first touch starts the level (stage start,
// the level timer, the in-level display); the level's end (or, in the core
// mode, the truck's loss) shows the finish screen; its close raises
// `OnEndLevel(isWin, gainedMoney)`. The next load tears the level down
// (`DestroyLevelRoutine`: stage end, then the level's own teardown).
//
// The game controller calls `Init` once, per load `DestroyLevelRoutine`
// (a routine to start on the mode or the caller and wait for),
// `StopMechanic`/`StartMechanic` when the mode changes, and `SpawnLevel`.
//
// The core start screen's level row reads the flow's position counter
// (`LevelFlow`) and the current remote sequence.
//
// Traces: `level_start` when a level starts, `level_end` when its finish
// screen closes (docs/trace.md). Wallet changes name their reasons: "bonus"
// (a timed level banks its money), "crusher" (a crushed car's price) and
// "wheel" (the finish screen's extra).
//
// Choices and mends:
//  - A level template of another class than the mode expects, or a canvas
//    of another class, is spawned without the mode's own additions, with
//    one error line.
//  - `SpawnLevel` clears the result, so a level abandoned before its end
//    reports its stage failed.
//  - A level ends once: a second end (the truck lost while the crusher
//    completed) is ignored, so the finish screen and the result stand; a
//    mode whose level is gone (another mode runs) ignores the truck's loss.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/interface/BaseMechanicCanvas.h"
#include "game/levels/BaseLevel.h"
#include "game/truck/CollectebleTruck.h"
#include "game/truck/MechanicType.h"

namespace towline {

class PlayerController;
class TouchController;
class Loading;

class BaseMechanic : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // ---- scene data ----
  engine::Ref<BaseMechanicCanvas> mechanicCanvas;
  engine::Ref<engine::Transform> _levelsParent;

  // ---- events ----
  engine::Event<bool, int> OnEndLevel;

  // ---- values ----
  BaseLevel* CurrentLevel() const { return currentLevel.Get(); }
  int Timer() const { return _timer; }
  int CurrentLevelIndex() const { return _currentLevelIndex; }
  bool IsWin() const { return _isWin; }
  virtual MechanicType Type() const = 0;

  // ---- operations ----
  virtual void Init(TouchController* touch, Loading* loading, PlayerController* player);
  virtual void SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex,
                          bool useUnlimitedCapacityGift, bool showStackCounter);
  virtual void StartLevel();
  virtual void EndLevel(bool isWin);
  virtual void StartMechanic();
  virtual void StopMechanic();
  // Stage end, then the level's own teardown, waited for.
  engine::Routine DestroyLevelRoutine();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("mechanicCanvas", mechanicCanvas);
    v.Field("_levelsParent", _levelsParent);
  }

 protected:
  PlayerController* Player() const { return playerController.Get(); }
  // The canvas as the class the mode expects, or null with one error line.
  template <class C>
  C* CanvasAs() const;
  // The current level as the class the mode expects, or null with one
  // error line.
  template <class L>
  L* LevelAs() const;
  void AddWallet(int count, bool isInvokeEvent, const char* reason);
  // A level is spawned and has not ended yet.
  bool CanEnd() const;

  engine::Ref<PlayerController> playerController;
  engine::Ref<BaseLevel> currentLevel;
  int _timer = 0;
  int _currentLevelIndex = 1;
  bool _isWin = false;
  bool _ended = false;
  engine::RoutineHandle TimerCoroutine;

 private:
  void OnCarClicked(CollectableCar& car);
  void Finished(bool isWin, int gainedMoney);
  engine::Routine TimerRoutine();
  void WrongClass(const char* what) const;
};

// The levels ending at a crusher: their in-level display and crusher money.
class YardstickMechanic : public BaseMechanic {
 public:
  using BaseMechanic::BaseMechanic;

 protected:
  // The level's crusher gets the counter and screen; its money goes to the
  // wallet with or without the money callback.
  void InitYardstickLevel(GameplayMoneyCounter* counter, YardstickScreen* screen,
                          bool isInvokeEvent);
};

class Mechanic : public YardstickMechanic {
 public:
  using YardstickMechanic::YardstickMechanic;

  MechanicType Type() const override { return MechanicType::Core; }
  void Init(TouchController* touch, Loading* loading, PlayerController* player) override;
  void SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex, bool useUnlimitedCapacityGift,
                  bool showStackCounter) override;
  void StartLevel() override;
  void EndLevel(bool isWin) override;

 private:
  void SetupLevelRow(MechanicCanvas& canvas);
};

class TutorialMechanic : public YardstickMechanic {
 public:
  using YardstickMechanic::YardstickMechanic;

  MechanicType Type() const override { return MechanicType::Tutorial; }
  void Init(TouchController* touch, Loading* loading, PlayerController* player) override;
  void SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex, bool useUnlimitedCapacityGift,
                  bool showStackCounter) override;
  void StartLevel() override;
  void EndLevel(bool isWin) override;
};

class BaseBonusMechanic : public BaseMechanic {
 public:
  using BaseMechanic::BaseMechanic;

  MechanicType Type() const override { return MechanicType::Bonus; }
  void Init(TouchController* touch, Loading* loading, PlayerController* player) override;
  void SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex, bool useUnlimitedCapacityGift,
                  bool showStackCounter) override;
  void StartLevel() override;
  void EndLevel(bool isWin) override;
};

class BonusMechanic : public BaseBonusMechanic {
 public:
  using BaseBonusMechanic::BaseBonusMechanic;
};

class MoneyShowerMechanic : public BaseBonusMechanic {
 public:
  using BaseBonusMechanic::BaseBonusMechanic;

  engine::Ref<PlayerBody> playerBody;

  MechanicType Type() const override { return MechanicType::MoneyShower; }
  void SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex, bool useUnlimitedCapacityGift,
                  bool showStackCounter) override;
  void SpawnPlayerBody();

  template <class V>
  void Visit(V& v) {
    BaseBonusMechanic::Visit(v);
    v.Field("playerBody", playerBody);
  }

 private:
  bool _wasSpawnLevel = false;
};

}  // namespace towline
