// The canvas of one game mode: it gates the level's start on the first
// touch, passes the wallet to its displays, shows the finish screen and
// reports its close.
//
// Start: showing the start screen arms the touch surface's first touch with
// the start check. A failed connection check re-arms it and switches the
// delivery of down and up off, so the truck stays still and the next first
// finger retries; a passed one raises `OnAllowStartGame`, hides the start
// screen and switches delivery on, so the same finger reaches the surface's
// down. Every canvas relays its finish screen's close as `OnFinish`,
// subscribed when the canvas is created.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "game/interface/BonusTimer.h"
#include "game/interface/FinishScreen.h"
#include "game/interface/GameplayScreen.h"
#include "game/interface/Loading.h"
#include "game/interface/SettingWindow.h"
#include "game/interface/StartScreen.h"
#include "game/interface/TapTutorialScreen.h"
#include "game/interface/TouchController.h"
#include "game/interface/YardstickScreen.h"
#include "game/levels/TutorialCar.h"

namespace towline {

class BaseMechanicCanvas : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using GainMoney = FinishScreen::GainMoney;

  engine::Ref<StartScreen> startScreen;
  engine::Ref<FinishScreen> finishScreen;
  engine::Event<> OnAllowStartGame;
  engine::Event<bool, int> OnFinish;
  engine::Ref<TouchController> touchController;

  // The creation step: the finish relay.
  void Awake() override;
  virtual void AllowStartGame();
  virtual void Init(TouchController* touch, Loading* loading);
  virtual void ShowStartScreen();
  virtual void ShowFinishScreen(bool isWin, GainMoney onGainMoney);
  virtual void SetGlobalMoneyCount(int count) { (void)count; }
  void SetMoneyCountOnFinishScreen(int globalMoneyCount, int moneyCount);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("startScreen", startScreen);
    v.Field("finishScreen", finishScreen);
  }

 private:
  void ArmFirstTouch(TouchController& touch);
};

class MechanicCanvas : public BaseMechanicCanvas {
 public:
  using BaseMechanicCanvas::BaseMechanicCanvas;

  engine::Ref<GameplayScreen> _gameplayScreen;
  engine::Ref<YardstickScreen> _yardstickScreen;
  engine::Ref<SettingWindow> _settingWindow;

  void Init(TouchController* touch, Loading* loading) override;
  // The start screen's wallet text and the in-level counter over 1 s.
  void SetGlobalMoneyCount(int count) override;

  GameplayMoneyCounter* GetGameplayMoneyCounter() const;
  YardstickScreen* GetYardstickScreen() const { return _yardstickScreen.Get(); }
  StartLevelProgress* LevelProgress() const;
  void SetActiveGameplayScreen(bool isActive);
  void SetLevelNumberOnGamplayScreen(int levelNumber);
  void StartSetProgressValue(GameplayLevelProgress::Value value);
  void StopSetProgressValue();
  void SetLevelNumberOnFinishScreen(int levelNumber);

  template <class V>
  void Visit(V& v) {
    BaseMechanicCanvas::Visit(v);
    v.Field("_gameplayScreen", _gameplayScreen);
    v.Field("_yardstickScreen", _yardstickScreen);
    v.Field("_settingWindow", _settingWindow);
  }
};

class TutorialMechanicCanvas : public BaseMechanicCanvas {
 public:
  using BaseMechanicCanvas::BaseMechanicCanvas;

  engine::Ref<GameplayScreen> _gameplayScreen;
  engine::Ref<TapTutorialScreen> _tapTutorialScreen;
  engine::Ref<YardstickScreen> _yardstickScreen;
  engine::Event<> OnDeactivateTutorialScreen;

  void Init(TouchController* touch, Loading* loading) override;
  // Hides the tap tutorial first, so none of its steps takes the start's
  // first touch.
  void ShowStartScreen() override;
  void SetGlobalMoneyCount(int count) override;

  GameplayMoneyCounter* GetGameplayMoneyCounter() const;
  YardstickScreen* GetYardstickScreen() const { return _yardstickScreen.Get(); }
  void SetActiveGameplayScreen(bool isActive);
  void StartSetProgressValue(GameplayLevelProgress::Value value);
  void StopSetProgressValue();
  void InitGameplayScreen();
  void ActivateTutorialScreen(TutorialCar* tutorialCar);

  template <class V>
  void Visit(V& v) {
    BaseMechanicCanvas::Visit(v);
    v.Field("_gameplayScreen", _gameplayScreen);
    v.Field("_tapTutorialScreen", _tapTutorialScreen);
    v.Field("_yardstickScreen", _yardstickScreen);
  }

 private:
  void EndTutorial() { OnDeactivateTutorialScreen.Invoke(); }
};

// The bonus canvases ignore wallet changes. When created they switch on
// `additionalObjects` and then off `deactivateObjects` if the remote switch
// `bonusLevelOnOff` is on, and change nothing when it is off.
class BaseBonusMechanicCanvas : public BaseMechanicCanvas {
 public:
  using BaseMechanicCanvas::BaseMechanicCanvas;

  engine::Ref<BonusTimer> _timer;
  float _additionTimeOnTake = 1.0f;
  std::vector<engine::Ref<engine::GameObject>> additionalObjects;
  std::vector<engine::Ref<engine::GameObject>> deactivateObjects;

  void Awake() override;
  BonusTimer* Timer() const { return _timer.Get(); }
  void SetTimeOnStartScreen(int seconds);
  void AddTimeOnTimer();

  template <class V>
  void Visit(V& v) {
    BaseMechanicCanvas::Visit(v);
    v.Field("_timer", _timer);
    v.Field("_additionTimeOnTake", _additionTimeOnTake);
    v.Field("additionalObjects", additionalObjects);
    v.Field("deactivateObjects", deactivateObjects);
  }
};

class BonusMechanicCanvas : public BaseBonusMechanicCanvas {
 public:
  using BaseBonusMechanicCanvas::BaseBonusMechanicCanvas;
};

class MoneyShowerMechanicCanvas : public BaseBonusMechanicCanvas {
 public:
  using BaseBonusMechanicCanvas::BaseBonusMechanicCanvas;
};

}  // namespace towline
