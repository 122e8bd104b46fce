/*
 * Runs a level from spawn to teardown for the different game modes. The base class does the shared
 * work, and the modes call its method before adding their own canvas or level wiring, so the new
 * level is already in currentLevel when they look it up. Control comes back through callbacks: the
 * canvas starts the level, the level or the truck ends it, and the canvas's finish event reports
 * the outcome. CanEnd combines currentLevel and _ended to let one end through per spawn. Init has
 * to precede SpawnLevel, because it stores the truck that spawning puts on the road.
 */
#include "game/levels/BaseMechanic.h"

#include <string_view>

#include "engine/data/Prefab.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/LevelFlow.h"
#include "game/levels/LevelScenesModule.h"
#include "game/truck/PlayerController.h"

namespace towline {
namespace {

// Walks the engine's name table for the enum. A type that has no entry gives an empty name, which
// then goes into the level_start trace as its mode.
std::string_view ModeName(MechanicType type) {
  for (const auto& entry : engine::NamesOf<MechanicType>()) {
    if (entry.value == type) return entry.name;
  }
  return "";
}

// The in-level display of a crusher level's canvas: shown with the wallet at
// once and the truck's share of the road polled; hidden with the poll told
// to stop.
template <class C>
void StartGameplay(C& canvas, const engine::Ref<PlayerController>& truck) {
  canvas.SetActiveGameplayScreen(true);
  if (GameplayMoneyCounter* counter = canvas.GetGameplayMoneyCounter(); counter && truck) {
    counter->SetMoneyCount(truck->GlobalMoneyCount(), 0.0f);
  }
  // The callback outlives this call, so it captures the Ref by value and resolves it on each poll.
  // Once the truck is gone it reports 0 instead of touching a dead object.
  canvas.StartSetProgressValue([truck] {
    const PlayerController* live = truck.Get();
    return live != nullptr ? live->PathPosition() : 0.0f;
  });
}

template <class C>
void StopGameplay(C& canvas) {
  canvas.SetActiveGameplayScreen(false);
  canvas.StopSetProgressValue();
}

}  // namespace

// ---- BaseMechanic ----

template <class C>
C* BaseMechanic::CanvasAs() const {
  // A dynamic_cast of a null pointer is null too, so an unassigned canvas is logged the same way
  // as one of the wrong class. Event handlers in this file cast directly instead, which keeps them
  // from logging on each event.
  auto* canvas = dynamic_cast<C*>(mechanicCanvas.Get());
  if (canvas == nullptr) WrongClass("canvas");
  return canvas;
}

template <class L>
L* BaseMechanic::LevelAs() const {
  auto* level = dynamic_cast<L*>(currentLevel.Get());
  if (level == nullptr) WrongClass("level");
  return level;
}

void BaseMechanic::WrongClass(const char* what) const {
  Ctx().log().Error("Mechanic " + gameObject().name() + ": the " + what +
                    " is not of the class this mode expects");
}

// Stores the truck before the canvas check, so Player() works even in a mode without a canvas.
// Handlers are added here and not per level, because the truck and canvas stay while levels come
// and go.
void BaseMechanic::Init(TouchController* touch, Loading* loading, PlayerController* player) {
  playerController = player;
  BaseMechanicCanvas* canvas = mechanicCanvas.Get();
  if (canvas != nullptr) canvas->Init(touch, loading);
  if (player != nullptr) {
    player->OnAddGlobalMoney.Add(*this, [this](int total, float) {
      // Looks the canvas up when money arrives and does not reuse the local pointer, which may no
      // longer be valid by then.
      if (BaseMechanicCanvas* live = mechanicCanvas.Get()) live->SetGlobalMoneyCount(total);
    });
  }
  if (canvas == nullptr) return;
  // Both lambdas go through this object, and StartLevel is virtual, so the canvas's start signal
  // reaches the derived mode's version.
  canvas->OnFinish.Add(*this,
                       [this](bool isWin, int gainedMoney) { Finished(isWin, gainedMoney); });
  canvas->OnAllowStartGame.Add(*this, [this] { StartLevel(); });
}

void BaseMechanic::SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex,
                              bool useUnlimitedCapacityGift, bool showStackCounter) {
  // The result is cleared before the instantiation, so a failed spawn does not keep the previous
  // level's outcome. _timer is left alone here and goes back to zero in StartLevel.
  _currentLevelIndex = currentLevelIndex;
  _isWin = false;
  _ended = false;
  BaseLevel* level = engine::Instantiate(levelPrefab, _levelsParent.Get());
  // Assigned before the null check: after a failed spawn currentLevel is empty, so CanEnd refuses
  // any end.
  currentLevel = level;
  if (level == nullptr) return;
  if (PlayerController* truck = Player()) {
    truck->Init(level->Spline(), level->Type(), &level->transform(), _currentLevelIndex,
                showStackCounter);
  }
  // These handlers sit on the fresh level instance, so they are added at each spawn. EndLevel is
  // virtual, so completion runs the mode's own ending as well.
  level->OnComplete.Add(*this, [this](bool isWin) { EndLevel(isWin); });
  level->OnClickCar.Add(*this, [this](CollectableCar& car) { OnCarClicked(car); });
  level->SetActiveGifts(useUnlimitedCapacityGift);
  if (BaseMechanicCanvas* canvas = mechanicCanvas.Get()) canvas->ShowStartScreen();
}

void BaseMechanic::StartLevel() {
  Analytics::Pellaro_StartLevel(Ctx());
  // A level that was left without EndLevel still has its timer running. Without this stop, two
  // routines would count into _timer and it would advance twice as fast.
  if (TimerCoroutine.IsRunning()) StopRoutine(TimerCoroutine);
  _timer = 0;
  TimerCoroutine = StartRoutine(TimerRoutine());
  const PlayerController* truck = Player();
  // The index counts from zero and the trace from one: index 4 is reported as level 5.
  RunEvents::Report(*this, "level_start",
                    {{"level", _currentLevelIndex + 1},
                     {"mode", ModeName(Type())},
                     {"wallet", truck != nullptr ? truck->GlobalMoneyCount() : 0}});
}

engine::Routine BaseMechanic::TimerRoutine() {
  // Counts completed seconds, so a level that ends after 3.7 seconds leaves 3. The loop has no
  // exit of its own; EndLevel or the next StartLevel stops the routine.
  while (true) {
    co_await engine::WaitSeconds(1.0f);
    ++_timer;
  }
}

bool BaseMechanic::CanEnd() const { return currentLevel.IsAlive() && !_ended; }

void BaseMechanic::EndLevel(bool isWin) {
  if (!CanEnd()) return;
  // Set before the canvas calls, so an end raised again while the finish screen is being set up
  // falls out at CanEnd.
  _ended = true;
  PlayerController* truck = Player();
  BaseMechanicCanvas* canvas = mechanicCanvas.Get();
  if (canvas != nullptr && truck != nullptr) {
    canvas->SetMoneyCountOnFinishScreen(truck->GlobalMoneyCount(), truck->MoneyCount());
  }
  if (canvas != nullptr) {
    // The finish screen keeps this callback until the extra is granted, so it holds a Ref and
    // checks it in case the mode has been destroyed meanwhile.
    canvas->ShowFinishScreen(isWin, [self = engine::Ref<BaseMechanic>(this)](int amount) {
      if (self.IsAlive()) self->AddWallet(amount, true, "wheel");
    });
  }
  _isWin = isWin;
  if (TimerCoroutine.IsRunning()) StopRoutine(TimerCoroutine);
}

// The trace and the event carry different sums. With 50 gained on the finish screen and 120
// collected by the truck, the trace reports 170, while OnEndLevel passes on the 50.
void BaseMechanic::Finished(bool isWin, int gainedMoney) {
  const PlayerController* truck = Player();
  const int money = gainedMoney + (truck != nullptr ? truck->MoneyCount() : 0);
  RunEvents::Report(
      *this, "level_end",
      {{"level", _currentLevelIndex + 1}, {"result", isWin ? "win" : "lose"}, {"money", money}});
  OnEndLevel.Invoke(isWin, gainedMoney);
}

engine::Routine BaseMechanic::DestroyLevelRoutine() {
  const PlayerController* truck = Player();
  // Reported before the level is checked, and before the next SpawnLevel clears _isWin, so it
  // still describes the level being left.
  Analytics::Pellaro_EndLevel(Ctx(), _isWin, truck != nullptr ? truck->MoneyCount() : 0);
  BaseLevel* level = currentLevel.Get();
  if (level == nullptr || !currentLevel.IsAlive()) co_return;
  // The teardown runs as a routine on the level itself, and this one resumes when it is done, so a
  // caller waiting here also waits for the level.
  co_await level->StartRoutine(level->DestroyLevelRoutine());
}

void BaseMechanic::StartMechanic() { gameObject().SetActive(true); }

void BaseMechanic::StopMechanic() { gameObject().SetActive(false); }

void BaseMechanic::OnCarClicked(CollectableCar& car) {
  PlayerController* truck = Player();
  // Equal values still count as a valid click; when the truck's value is the larger one, the click
  // is ignored.
  if (truck != nullptr && truck->TF() <= car.TF()) truck->AutoMoveToCar(car);
}

// The common path for wallet changes made by the modes. Without a truck the amount is dropped,
// since the wallet is reached through the truck.
void BaseMechanic::AddWallet(int count, bool isInvokeEvent, const char* reason) {
  if (PlayerController* truck = Player())
    truck->AddGlobalMoneyCount(count, isInvokeEvent, 0.0f, reason);
}

// ---- YardstickMechanic ----

void YardstickMechanic::InitYardstickLevel(GameplayMoneyCounter* counter, YardstickScreen* screen,
                                           bool isInvokeEvent) {
  // Has to run after BaseMechanic::SpawnLevel, because it works on currentLevel. The money handler
  // is tied to that level instance, so each spawn adds its own.
  auto* level = LevelAs<YardstickLevel>();
  if (level == nullptr) return;
  level->Init(counter, screen);
  level->OnAddMoney.Add(
      *this, [this, isInvokeEvent](int count) { AddWallet(count, isInvokeEvent, "crusher"); });
}

// ---- Mechanic ----

void Mechanic::Init(TouchController* touch, Loading* loading, PlayerController* player) {
  BaseMechanic::Init(touch, loading, player);
  // The truck is shared beyond a single level, so a loss can arrive when this mode has none; the
  // CanEnd check in EndLevel absorbs it.
  if (player != nullptr) player->OnLose.Add(*this, [this] { EndLevel(false); });
}

void Mechanic::SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex,
                          bool useUnlimitedCapacityGift, bool showStackCounter) {
  BaseMechanic::SpawnLevel(levelPrefab, currentLevelIndex, useUnlimitedCapacityGift,
                           showStackCounter);
  auto* canvas = CanvasAs<MechanicCanvas>();
  if (canvas == nullptr) return;
  InitYardstickLevel(canvas->GetGameplayMoneyCounter(), canvas->GetYardstickScreen(), true);
  // The wallet figure below is set directly because the handler from Init runs only when the truck
  // raises its money event, which a spawn need not do.
  SetupLevelRow(*canvas);
  if (const PlayerController* truck = Player())
    canvas->SetGlobalMoneyCount(truck->GlobalMoneyCount());
}

void Mechanic::SetupLevelRow(MechanicCanvas& canvas) {
  StartLevelProgress* row = canvas.LevelProgress();
  if (row == nullptr) return;
  const LevelSequence sequence = CurrentLevelSequence(Ctx());
  const int s = LevelFlow::LevelSceneIndexOf(Ctx());
  const int c = static_cast<int>(sequence.size());
  const int last = NearestBonusLevelIndex(sequence, s);
  const int first = StartIndexOfLevelGroup(sequence, s);
  // Counts completed runs through the sequence; an empty sequence gives 0 and avoids dividing by
  // zero.
  const int pass = c > 0 ? s / c : 0;
  // The span from first to last is inclusive, hence the + 1. Each completed pass moves the
  // numbering on by c - 1, not c. With c = 5 and s = 7, pass is 1; if first is 0 and last is 3,
  // the row gets 4 entries starting at 0 + 1 * 4 + 1 = 5.
  row->Setup(last - first + 1, first + pass * (c - 1) + 1, CurrentLevelIndex() + 1);
}

void Mechanic::StartLevel() {
  BaseMechanic::StartLevel();
  auto* canvas = CanvasAs<MechanicCanvas>();
  if (canvas == nullptr) return;
  canvas->SetLevelNumberOnGamplayScreen(CurrentLevelIndex() + 1);
  StartGameplay(*canvas, playerController);
}

void Mechanic::EndLevel(bool isWin) {
  // Checked here as well as in the base, because the base call sets _ended and returns nothing.
  // Without it a repeated end would run the canvas steps below again.
  if (!CanEnd()) return;
  BaseMechanic::EndLevel(isWin);
  auto* canvas = CanvasAs<MechanicCanvas>();
  if (canvas == nullptr) return;
  StopGameplay(*canvas);
  canvas->SetLevelNumberOnFinishScreen(CurrentLevelIndex() + 1);
}

// ---- TutorialMechanic ----

void TutorialMechanic::Init(TouchController* touch, Loading* loading, PlayerController* player) {
  BaseMechanic::Init(touch, loading, player);
  auto* canvas = CanvasAs<TutorialMechanicCanvas>();
  if (canvas == nullptr) return;
  if (player != nullptr) {
    // Entering a tutorial car opens its screen, and closing that screen lets the truck move again
    // through the handler below. The two handlers form a pair, and neither is added when the
    // canvas is of the wrong class.
    player->OnEnterTutorialCar.Add(*this, [this](TutorialCar& car) {
      if (auto* live = dynamic_cast<TutorialMechanicCanvas*>(mechanicCanvas.Get())) {
        live->ActivateTutorialScreen(&car);
      }
    });
  }
  canvas->OnDeactivateTutorialScreen.Add(*this, [this] {
    if (PlayerController* truck = Player()) truck->AllowMove();
  });
}

void TutorialMechanic::SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex,
                                  bool useUnlimitedCapacityGift, bool showStackCounter) {
  BaseMechanic::SpawnLevel(levelPrefab, currentLevelIndex, useUnlimitedCapacityGift,
                           showStackCounter);
  auto* canvas = CanvasAs<TutorialMechanicCanvas>();
  if (canvas == nullptr) return;
  // Passes false where the core mode passes true, so crusher money here reaches the wallet without
  // the money callback.
  InitYardstickLevel(canvas->GetGameplayMoneyCounter(), canvas->GetYardstickScreen(), false);
  canvas->InitGameplayScreen();
}

void TutorialMechanic::StartLevel() {
  BaseMechanic::StartLevel();
  auto* canvas = CanvasAs<TutorialMechanicCanvas>();
  if (canvas != nullptr) StartGameplay(*canvas, playerController);
}

void TutorialMechanic::EndLevel(bool isWin) {
  // Same guard as in the core mode: it must come before the base call, after which CanEnd is
  // false.
  if (!CanEnd()) return;
  BaseMechanic::EndLevel(isWin);
  auto* canvas = CanvasAs<TutorialMechanicCanvas>();
  if (canvas != nullptr) StopGameplay(*canvas);
}

// ---- BaseBonusMechanic ----

void BaseBonusMechanic::Init(TouchController* touch, Loading* loading, PlayerController* player) {
  BaseMechanic::Init(touch, loading, player);
  if (player == nullptr) return;
  player->OnTakeCar.Add(*this, [this] {
    if (auto* canvas = dynamic_cast<BaseBonusMechanicCanvas*>(mechanicCanvas.Get())) {
      canvas->AddTimeOnTimer();
    }
  });
}

void BaseBonusMechanic::SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex,
                                   bool useUnlimitedCapacityGift, bool showStackCounter) {
  BaseMechanic::SpawnLevel(levelPrefab, currentLevelIndex, useUnlimitedCapacityGift,
                           showStackCounter);
  // Both lookups run before the check, so a wrong level and a wrong canvas are each logged. If
  // either is missing, neither side is wired up.
  auto* level = LevelAs<BaseBonusLevel>();
  auto* canvas = CanvasAs<BaseBonusMechanicCanvas>();
  if (level == nullptr || canvas == nullptr) return;
  level->SetPlayer(Player());
  level->SetTimer(canvas->Timer());
  canvas->SetTimeOnStartScreen(level->Time());
}

void BaseBonusMechanic::StartLevel() {
  BaseMechanic::StartLevel();
  // The level's countdown is separate from the base class's _timer, which counts up. It starts
  // here and not at spawn, so waiting on the start screen costs no time.
  if (auto* level = LevelAs<BaseBonusLevel>()) level->StartTimer();
}

void BaseBonusMechanic::EndLevel(bool isWin) { BaseMechanic::EndLevel(isWin); }

// ---- MoneyShowerMechanic ----

void MoneyShowerMechanic::SpawnLevel(BaseLevel& levelPrefab, int currentLevelIndex,
                                     bool useUnlimitedCapacityGift, bool showStackCounter) {
  BaseBonusMechanic::SpawnLevel(levelPrefab, currentLevelIndex, useUnlimitedCapacityGift,
                                showStackCounter);
  PlayerController* truck = Player();
  // Subscribes once for the life of the mode, since a handler per spawn would add several bodies
  // on one skin change. The flag is set only when a truck exists, so a spawn without one leaves
  // the subscription to a later spawn.
  if (!_wasSpawnLevel && truck != nullptr) {
    truck->OnChangeSkin.Add(*this, [this] { SpawnPlayerBody(); });
    _wasSpawnLevel = true;
  }
  SpawnPlayerBody();
}

// Runs at each spawn and on skin changes. A skin whose stack settings do not allow the body on the
// car leaves the stack as it is.
void MoneyShowerMechanic::SpawnPlayerBody() {
  PlayerController* truck = Player();
  PlayerBody* body = playerBody.Get();
  if (truck == nullptr || body == nullptr) return;
  if (!truck->CurrentSkin().StackSettings().canTakeOnCar) return;
  // playerBody serves as the template and stays untouched; the copy starts under this mode's
  // transform and is then handed to the truck's stack.
  PlayerBody* copy = engine::Instantiate(*body, &transform());
  if (copy == nullptr) return;
  truck->AddToStack(*copy, true);
  copy->EnableHighlight(false);
}

}  // namespace towline
