/*
 * Connects the screens of a game mode: the first touch leads through the connection check to the
 * start event, and the finish screen's close is relayed outward. The base canvas owns that flow,
 * and the core, tutorial and bonus canvases add their own displays. `Init` must supply the touch
 * surface before `ShowStartScreen`, or no touch is armed. Screens are optional references, so an
 * operation whose screen is absent skips it.
 */
#include "game/interface/BaseMechanicCanvas.h"

#include <utility>

#include "engine/services/Sdk.h"
#include "game/foundation/GameSettings.h"

namespace towline {
namespace {

// The in-level display's forwards, shared by the core and tutorial canvases.
GameplayMoneyCounter* CounterOf(const engine::Ref<GameplayScreen>& screen) {
  return screen ? screen->MoneyCounter() : nullptr;
}

// The counter gets the new total along with a duration of 1 second, not the difference from the
// old total.
void CountWallet(const engine::Ref<GameplayScreen>& screen, int count) {
  if (GameplayMoneyCounter* counter = CounterOf(screen)) counter->SetMoneyCount(count, 1.0f);
}

void ShowGameplay(const engine::Ref<GameplayScreen>& screen, bool isActive) {
  if (screen) screen->SetActive(isActive);
}

void PollProgress(const engine::Ref<GameplayScreen>& screen, GameplayLevelProgress::Value value) {
  if (screen) screen->StartSetProgressValue(std::move(value));
}

void StopProgress(const engine::Ref<GameplayScreen>& screen) {
  if (screen) screen->StopSetProgressValue();
}

}  // namespace

// A canvas without a finish screen at this moment gets no relay, since the subscription is made
// only here.
void BaseMechanicCanvas::Awake() {
  FinishScreen* finish = finishScreen.Get();
  if (finish == nullptr) return;
  finish->OnFinishClick.Add(
      *this, [this](bool isWin, int gainedMoney) { OnFinish.Invoke(isWin, gainedMoney); });
}

void BaseMechanicCanvas::Init(TouchController* touch, Loading* loading) {
  touchController = touch;
  if (StartScreen* start = startScreen.Get()) start->Init(loading);
  if (FinishScreen* finish = finishScreen.Get()) finish->Init(loading);
}

void BaseMechanicCanvas::ShowStartScreen() {
  if (StartScreen* start = startScreen.Get()) start->SetActive(true);
  if (TouchController* touch = touchController.Get()) ArmFirstTouch(*touch);
}

// Shared by the first showing and by the retry after a failed connection check. Clearing the
// first-touch state lets the next finger count as a first touch again.
void BaseMechanicCanvas::ArmFirstTouch(TouchController& touch) {
  touch.ResetFirstTouch();
  touch.ResetTaches();
  touch.OnFirstTouch.Add(*this, [this] { AllowStartGame(); });
}

void BaseMechanicCanvas::AllowStartGame() {
  TouchController* touch = touchController.Get();
  if (!Ctx().Get<engine::Sdk>().CheckConnectionToPlay()) {
    // With no surface there is nothing to re-arm; the start is refused either way and no event is
    // raised.
    if (touch == nullptr) return;
    ArmFirstTouch(*touch);
    touch->SetActiveOnTouchEvents(false);
    return;
  }
  // A subscriber may destroy this canvas while the event runs, so a handle taken beforehand tells
  // whether the members below may still be used.
  engine::Ref<BaseMechanicCanvas> self(this);
  OnAllowStartGame.Invoke();
  if (!self.IsAlive()) return;
  if (StartScreen* start = startScreen.Get()) start->SetActive(false);
  if (touch != nullptr) touch->SetActiveOnTouchEvents(true);
}

void BaseMechanicCanvas::ShowFinishScreen(bool isWin, GainMoney onGainMoney) {
  if (FinishScreen* finish = finishScreen.Get()) finish->Show(isWin, std::move(onGainMoney));
}

// The amounts are dropped if either the finish screen or its win screen is missing.
void BaseMechanicCanvas::SetMoneyCountOnFinishScreen(int globalMoneyCount, int moneyCount) {
  FinishScreen* finish = finishScreen.Get();
  WinScreen* win = finish != nullptr ? finish->GetWinScreen() : nullptr;
  if (win != nullptr) win->SetMoneyCount(globalMoneyCount, moneyCount);
}

// Core canvas.

void MechanicCanvas::Init(TouchController* touch, Loading* loading) {
  BaseMechanicCanvas::Init(touch, loading);
  if (YardstickScreen* yardstick = _yardstickScreen.Get()) yardstick->Init();
  if (SettingWindow* settings = _settingWindow.Get()) settings->Init();
}

// The base holds a plain `StartScreen`, and the wallet text is reached through `CoreStartScreen`.
// For another kind, or for none, the cast gives null and just the in-level counter is updated.
void MechanicCanvas::SetGlobalMoneyCount(int count) {
  if (auto* start = dynamic_cast<CoreStartScreen*>(startScreen.Get())) start->SetMoneyCount(count);
  CountWallet(_gameplayScreen, count);
}

GameplayMoneyCounter* MechanicCanvas::GetGameplayMoneyCounter() const {
  return CounterOf(_gameplayScreen);
}

// Null when the start screen is missing or is not a `CoreStartScreen`, so callers have to check
// the result.
StartLevelProgress* MechanicCanvas::LevelProgress() const {
  auto* start = dynamic_cast<CoreStartScreen*>(startScreen.Get());
  return start != nullptr ? start->LevelProgress() : nullptr;
}

void MechanicCanvas::SetActiveGameplayScreen(bool isActive) {
  ShowGameplay(_gameplayScreen, isActive);
}

void MechanicCanvas::SetLevelNumberOnGamplayScreen(int levelNumber) {
  if (GameplayScreen* screen = _gameplayScreen.Get()) screen->Init(levelNumber);
}

void MechanicCanvas::StartSetProgressValue(GameplayLevelProgress::Value value) {
  PollProgress(_gameplayScreen, std::move(value));
}

void MechanicCanvas::StopSetProgressValue() { StopProgress(_gameplayScreen); }

// The level number needs a `CoreWinScreen`; a missing finish screen feeds null into the cast,
// which yields null again.
void MechanicCanvas::SetLevelNumberOnFinishScreen(int levelNumber) {
  FinishScreen* finish = finishScreen.Get();
  auto* win = dynamic_cast<CoreWinScreen*>(finish != nullptr ? finish->GetWinScreen() : nullptr);
  if (win != nullptr) win->SetLevelNumber(levelNumber);
}

// Tutorial canvas.

void TutorialMechanicCanvas::Init(TouchController* touch, Loading* loading) {
  BaseMechanicCanvas::Init(touch, loading);
  // The end of the tap tutorial is relayed through `EndTutorial` even when no touch surface was
  // given; only the tutorial's own setup needs the surface.
  if (TapTutorialScreen* tap = _tapTutorialScreen.Get()) {
    if (touch != nullptr) tap->Init(*touch);
    tap->OnDeactivate.Add(this, &TutorialMechanicCanvas::EndTutorial);
  }
  if (YardstickScreen* yardstick = _yardstickScreen.Get()) yardstick->Init();
}

void TutorialMechanicCanvas::ShowStartScreen() {
  if (TapTutorialScreen* tap = _tapTutorialScreen.Get()) tap->SetActive(false);
  BaseMechanicCanvas::ShowStartScreen();
}

// Unlike the core canvas, this one updates no wallet text on the start screen.
void TutorialMechanicCanvas::SetGlobalMoneyCount(int count) { CountWallet(_gameplayScreen, count); }

GameplayMoneyCounter* TutorialMechanicCanvas::GetGameplayMoneyCounter() const {
  return CounterOf(_gameplayScreen);
}

void TutorialMechanicCanvas::SetActiveGameplayScreen(bool isActive) {
  ShowGameplay(_gameplayScreen, isActive);
}

void TutorialMechanicCanvas::StartSetProgressValue(GameplayLevelProgress::Value value) {
  PollProgress(_gameplayScreen, std::move(value));
}

void TutorialMechanicCanvas::StopSetProgressValue() { StopProgress(_gameplayScreen); }

// Prepares the in-level display without a level number, where the core canvas passes one.
void TutorialMechanicCanvas::InitGameplayScreen() {
  if (GameplayScreen* screen = _gameplayScreen.Get()) screen->Init();
}

void TutorialMechanicCanvas::ActivateTutorialScreen(TutorialCar* tutorialCar) {
  if (TapTutorialScreen* tap = _tapTutorialScreen.Get()) tap->Activate(tutorialCar);
}

// Bonus canvases.

void BaseBonusMechanicCanvas::Awake() {
  // This override replaces the base step, so it has to call it, or the finish relay would never be
  // subscribed. It comes before the early return because the relay is needed whether or not the
  // remote switch is on.
  BaseMechanicCanvas::Awake();
  const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx());
  if (settings == nullptr || !settings->gameplaySettings.bonusLevelOnOff) return;
  for (const engine::Ref<engine::GameObject>& object : additionalObjects) {
    if (engine::GameObject* live = object.Get()) live->SetActive(true);
  }
  // Runs second, so an object listed in both vectors ends up inactive.
  for (const engine::Ref<engine::GameObject>& object : deactivateObjects) {
    if (engine::GameObject* live = object.Get()) live->SetActive(false);
  }
}

// Takes effect only on a `BaseBonusStartScreen`; with another start screen the seconds are
// dropped.
void BaseBonusMechanicCanvas::SetTimeOnStartScreen(int seconds) {
  if (auto* start = dynamic_cast<BaseBonusStartScreen*>(startScreen.Get())) start->SetTime(seconds);
}

// Each call hands the timer the same `_additionTimeOnTake`, which is 1.0 unless the canvas's data
// sets another value.
void BaseBonusMechanicCanvas::AddTimeOnTimer() {
  if (BonusTimer* timer = _timer.Get()) timer->AddTime(_additionTimeOnTake);
}

}  // namespace towline
