/*
 * Runs the game from start-up through level after level and saves its progress. A load picks a
 * scene by `_levelSceneIndex`, waits for its level template to arrive through `SetLevelPrefab`,
 * finds the game mode for the template's type, takes the old level down and spawns the new one.
 * The mode's end event calls `NextLevel`, which stores the advanced counters and starts the next
 * load. `_currentLevelIndex` is the number given to modes and analytics; `_levelSceneIndex`
 * chooses the scene and may differ from it after jumps or skipped positions. Upgrades, truck and
 * camera are joined through event handlers set up in `Awake`.
 */
#include "game/levels/GameController.h"

#include <algorithm>
#include <string>

#include "engine/core/Context.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneManager.h"
#include "engine/services/Sdk.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/GameSettings.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/TarselGameSettings.h"
#include "game/interface/GameFlowLink.h"
#include "game/levels/GameThemeController.h"
#include "game/levels/StopBeforeSwitch.h"

namespace towline {
namespace {

// Kept as a service of the context, so each context has its own controller instead of one per
// process.
struct GameControllerStatics : engine::Service {
  explicit GameControllerStatics(engine::Context&) {}
  engine::Ref<GameController> s_Instance;
};

engine::Text* FirstText(engine::GameObject& object) {
  // Searches depth first: the object itself, then each child's whole subtree in order; null when
  // there is no text.
  if (auto* text = object.GetComponent<engine::Text>()) return text;
  for (int i = 0; i < object.transform().childCount(); ++i) {
    if (engine::Text* text = FirstText(object.ChildObject(i))) return text;
  }
  return nullptr;
}

// The engine has no layout group: the buttons go in rows of five from the
// template's place, each its own size apart.
void PlaceInGrid(engine::GameObject& button, int slot) {
  constexpr int kColumns = 5;
  auto* rect = button.GetComponent<engine::RectTransform>();
  if (rect == nullptr) return;
  const engine::Vector2 size = rect->sizeDelta;
  // The shift is added to the place the copy took over from the template. Slot 7 with a size of
  // 100 x 40 is column 2, row 1, so the button moves by 200 and -40.
  rect->anchoredPosition += engine::Vector2(size.x * static_cast<float>(slot % kColumns),
                                            -size.y * static_cast<float>(slot / kColumns));
}

}  // namespace

// ---- cheat window ----

void CheatsWindow::Awake() { EnableCheats(kDevelopmentBuild); }

void CheatsWindow::EnableCheats(bool enable) {
  if (engine::GameObject* open = CheatWindowOpenBtn.Get()) open->SetActive(enable);
}

void CheatsWindow::SpawnButtons(const std::vector<int>& indices, ClickHandler onClick) {
  // Old buttons go even when no prefab is set, so a repeated call never leaves two sets.
  for (const auto& button : SpawnedButtons) {
    if (engine::GameObject* object = button.Get()) Ctx().Destroy(*object);
  }
  SpawnedButtons.clear();
  engine::GameObject* prefab = ButtonPrefab.Get();
  if (prefab == nullptr) return;
  for (const int index : indices) {
    engine::GameObject* made = engine::Instantiate(*prefab, ButtonsContainer.Get());
    if (made == nullptr) continue;
    // The slot is the number of buttons made so far, so a copy that failed leaves no gap in the
    // grid.
    PlaceInGrid(*made, static_cast<int>(SpawnedButtons.size()));
    if (engine::Text* text = FirstText(*made)) text->text = std::to_string(index + 1);
    if (auto* button = made->GetComponent<engine::Button>()) {
      // Handler and index are captured by value because the click comes long after this loop has
      // ended.
      button->onClick.AddListener(*this, [onClick, index] { onClick(index); });
    }
    SpawnedButtons.emplace_back(made);
  }
}

void CheatsWindow::UpdateLevelIndexText(int indexForGameSettings) {
  if (engine::Text* text = LevelIndexText.Get())
    text->text = std::to_string(indexForGameSettings + 1);
}

void DevelopmentOnly::Awake() {
  // Other builds leave the objects in the state the scene gave them; nothing is switched off here.
  if (!kDevelopmentBuild) return;
  for (const auto& ref : objects) {
    if (engine::GameObject* object = ref.Get()) object->SetActive(true);
  }
}

// ---- start-up ----

GameController* GameController::s_Instance(engine::Context& context) {
  // Callers get null before `Awake` has registered the controller and after it is gone.
  const auto* s = context.Find<GameControllerStatics>();
  return s != nullptr && s->s_Instance.IsAlive() ? s->s_Instance.Get() : nullptr;
}

void GameController::Awake() {
  Ctx().log().Info("Initialize game controller");
  Ctx().Get<GameControllerStatics>().s_Instance = this;
  LevelFlow::Register(*this, *this);
  Ctx().Get<GameFlowLink>().SetOnEndLevel(*this, OnEndLevel);
  Ctx().Get<engine::SceneManager>().DontDestroyOnLoad(gameObject());
  // The order from here on matters. The counters are read before analytics and upgrades, which
  // take `_currentLevelIndex`; the upgrades are loaded before `HandOverTruckState` passes their
  // values on; and the `OnLoadLevel` handlers are in place before the first load, whose spawn
  // raises that event.
  LoagGameSettings();
  TarselGameSettings::Init(Ctx());
  if (MainCameraController* camera = _cameraController.Get()) camera->Init();
  InitMechanics();
  ReadCounters();
  Analytics::Pellaro_Init(Ctx(), _currentLevelIndex);
  LoadUpgrades();
  SubscribeUpgrades();
  // The offline award's handler is already attached, so an award given from this screen reaches
  // the wallet.
  if (CanvasController* canvases = _canvasController.Get()) {
    if (OfflineProfit* offline = OfflineProfitUpgrade.Get())
      canvases->TryShowStartGameScreen(*offline);
  }
  HandOverTruckState();
  SubscribeTruck();
  OnLoadLevel.Add(*this, [this](int, bool showStackCounter) {
    if (PlayerController* truck = playerController.Get()) truck->OnLoadLevel(showStackCounter);
  });
  SetupCheats();
  StartLevelLoad();
}

void GameController::OnDestroy() {
  auto& s = Ctx().Get<GameControllerStatics>();
  // The entry is cleared only if it is still this controller, so the late end of an old one cannot
  // unregister its successor.
  if (s.s_Instance.Get() == this) s.s_Instance.Reset();
}

void GameController::LoagGameSettings() {
  const ProjectGameSettings* settings = ProjectGameSettings::Current(Ctx());
  if (settings == nullptr) {
    Ctx().log().Warning("GameController: no game settings; unlimited-capacity gifts off");
    return;
  }
  UseUnlimitedCapacityGifts =
      settings->gameplaySettings.rewardvideo.unlimitedCapacity.unlimitedCapacityOnOff;
}

void GameController::InitMechanics() {
  CanvasController* canvases = _canvasController.Get();
  TouchController* touch = canvases != nullptr ? canvases->GetTouchController() : nullptr;
  Loading* loading = canvases != nullptr ? canvases->GetLoading() : nullptr;
  for (const auto& ref : _mechanics) {
    BaseMechanic* mechanic = ref.Get();
    if (mechanic == nullptr) continue;
    mechanic->Init(touch, loading, playerController.Get());
    // The modes are subscribed once here and not per level, since the same mode can play many
    // levels in a row.
    mechanic->OnEndLevel.Add(*this, this, &GameController::NextLevel);
  }
}

void GameController::ReadCounters() {
  auto& store = Ctx().Get<engine::KeyValueStore>();
  _currentLevelIndex = std::max(0, store.GetInt(kLevelKey, 0));
  // Without a stored scene position the level counter serves: a save with counter 7 alone starts
  // at position 7, before any jump. Negative stored values become 0.
  _levelSceneIndex = std::max(0, store.GetInt(kLevelSceneKey, _currentLevelIndex));
  CheckToJumpOverFirstGroupScenes();
}

std::vector<Upgradable*> GameController::Upgrades() const {
  // Unset upgrades stay in the list as null, so each loop over it has to test its entries.
  return {SpeedUpgrade.Get(), CapacityUpgrade.Get(), OfflineProfitUpgrade.Get(),
          TowSpeedUpgrade.Get()};
}

void GameController::LoadUpgrades() {
  // The two readers hold a reference that can be tested, not `this`, so a call after the
  // controller's end gives 0 instead of reading a dead object.
  engine::Ref<GameController> self(this);
  auto wallet = [self] {
    const PlayerController* truck = self ? self->playerController.Get() : nullptr;
    return truck != nullptr ? truck->GlobalMoneyCount() : 0;
  };
  auto level = [self] { return self ? self->_currentLevelIndex : 0; };
  for (Upgradable* upgrade : Upgrades()) {
    if (upgrade != nullptr) upgrade->Load(wallet, level);
  }
}

void GameController::SubscribeUpgrades() {
  if (Speed* speed = SpeedUpgrade.Get()) {
    // The truck gets its new value first, then the price is taken: a price of 300 reaches the
    // wallet as -300. The skin follows last, from the new levels.
    speed->OnUpgrade.Add(*this, [this](int price) {
      if (PlayerController* truck = playerController.Get()) {
        if (const Speed* s = SpeedUpgrade.Get()) truck->SetMaxSpeed(s->CurrentSpeed());
      }
      AddWallet(-price, "upgrade");
      UpdateTruckSkin();
    });
  }
  if (Capacity* capacity = CapacityUpgrade.Get()) {
    capacity->OnUpgrade.Add(*this, [this](int price) {
      if (PlayerController* truck = playerController.Get()) {
        if (const Capacity* c = CapacityUpgrade.Get())
          truck->SetMaxCapacity(c->CurrentCapacity(), true);
      }
      AddWallet(-price, "upgrade");
      UpdateTruckSkin();
    });
  }
  if (OfflineProfit* offline = OfflineProfitUpgrade.Get()) {
    offline->OnUpgrade.Add(*this, [this](int price) {
      AddWallet(-price, "upgrade");
      UpdateTruckSkin();
    });
  }
  if (TowSpeed* tow = TowSpeedUpgrade.Get()) {
    // The skin depends on the other three upgrades alone, so this handler leaves it as it is.
    tow->OnUpgrade.Add(*this, [this](int price) {
      if (PlayerController* truck = playerController.Get()) {
        if (const TowSpeed* t = TowSpeedUpgrade.Get()) truck->SetTowSpeed(t->CurrentSpeed());
      }
      AddWallet(-price, "upgrade");
    });
  }
  if (OfflineProfit* offline = OfflineProfitUpgrade.Get()) {
    offline->OnGetOfflineAward.Add(*this, [this](int award) { AddWallet(award, "offline"); });
  }
}

void GameController::AddWallet(int count, const char* reason) {
  // The wallet is kept by the truck, so without a truck the change is dropped.
  if (PlayerController* truck = playerController.Get())
    truck->AddGlobalMoneyCount(count, true, 0.0f, reason);
}

void GameController::UpdateTruckSkin() {
  PlayerController* truck = playerController.Get();
  if (truck == nullptr) return;
  auto levelOf = [](const Upgradable* upgrade) {
    // An unset upgrade counts as level 1: speed at 3 with the other two unset gives the skin 3, 1,
    // 1.
    return upgrade != nullptr ? upgrade->CurrentLevel() : 1;
  };
  truck->UpdateSkin(levelOf(SpeedUpgrade.Get()), levelOf(CapacityUpgrade.Get()),
                    levelOf(OfflineProfitUpgrade.Get()));
}

void GameController::HandOverTruckState() {
  PlayerController* truck = playerController.Get();
  if (truck == nullptr) {
    Ctx().log().Error("GameController: no truck");
    return;
  }
  if (const Speed* speed = SpeedUpgrade.Get()) truck->SetMaxSpeed(speed->CurrentSpeed());
  if (const Capacity* capacity = CapacityUpgrade.Get())
    truck->SetMaxCapacity(capacity->CurrentCapacity(), false);
  if (const TowSpeed* tow = TowSpeedUpgrade.Get()) truck->SetTowSpeed(tow->CurrentSpeed());
  truck->LoadSkin();
  UpdateTruckSkin();
  CanvasController* canvases = _canvasController.Get();
  truck->SetTouch(canvases != nullptr ? canvases->GetTouchController() : nullptr);
}

void GameController::SubscribeTruck() {
  PlayerController* truck = playerController.Get();
  if (truck == nullptr) return;
  // Each handler copies this reference and tests it on every call, since the camera can be
  // destroyed before the truck.
  engine::Ref<MainCameraController> camera = _cameraController;
  truck->OnStartMove.Add(*this, [camera] {
    if (camera) camera->SetCameraDamping(camera->MovingDamping());
  });
  truck->OnStopMove.Add(*this, [camera] {
    if (camera) camera->SetCameraDamping(camera->StayingDamping());
  });
  truck->OnAddCar.Add(*this, [camera](int count) {
    if (camera) camera->SetCameraDist(count);
  });
  truck->OnRemoveCar.Add(*this, [camera](int count) {
    if (camera) camera->SetCameraDist(count);
  });
  truck->OnTruckBump.Add(*this, [camera] {
    if (camera) camera->CamTruckBumpAnim();
  });
  truck->OnSwitchPath.Add(*this, this, &GameController::OnSwitchPath);
}

void GameController::OnSwitchPath(engine::Spline* spline) {
  BaseMechanic* mechanic = _currentMechanic.Get();
  BaseLevel* level = mechanic != nullptr ? mechanic->CurrentLevel() : nullptr;
  if (level == nullptr) return;
  // The truck does not follow the chosen spline itself but the one the level builds from it.
  // Without a level or a result it stays on its present path.
  engine::Spline* merged = level->GenerateSpline(spline);
  if (merged == nullptr) return;
  if (PlayerController* truck = playerController.Get()) truck->SetNewPath(merged);
}

void GameController::SetupCheats() {
  CheatsWindow* cheats = Cheats.Get();
  if (!kDevelopmentBuild || cheats == nullptr) return;
  std::vector<int> indices(levelScenesModule.Scenes().size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
  // The buttons stand for places in the scene list, 0 to size - 1, and show 1 to size.
  cheats->SpawnButtons(indices, [this](int index) { OnCheatClick(index); });
  engine::Ref<CheatsWindow> window(cheats);
  // The window owns this handler, so it ends with the window and not with the controller.
  OnLoadLevel.Add(*cheats, [window](int indexForGameSettings, bool) {
    if (window) window->UpdateLevelIndexText(indexForGameSettings);
  });
}

void GameController::OnCheatClick(int index) {
  if (IsLoading()) {
    Ctx().log().Warning("GameController: a level is loading; the level select waits for it");
    return;
  }
  // Both counters take the same value and no jump is applied, so the chosen place is tried as it
  // is. Nothing is stored here; the values reach the store when a level ends with an increase.
  _currentLevelIndex = index;
  _levelSceneIndex = index;
  StartLevelLoad();
}

// ---- level order ----

int GameController::GetLevelsCount() {
  return static_cast<int>(CurrentLevelSequence(Ctx()).size());
}

int GameController::GetNearestBonusLevelIndex(int currentLevelIndex) {
  return NearestBonusLevelIndex(CurrentLevelSequence(Ctx()), currentLevelIndex);
}

int GameController::GetStartIndexOfLevelGroup(int currentLevelIndex) {
  return StartIndexOfLevelGroup(CurrentLevelSequence(Ctx()), currentLevelIndex);
}

void GameController::CheckToJumpOverFirstGroupScenes() {
  _levelSceneIndex = JumpOverFirstGroupScenes(_levelSceneIndex, GetLevelsCount());
}

// ---- level loading ----

void GameController::SetLevelPrefab(BaseLevel* levelPrefab) { _currentLevelPrefab = levelPrefab; }

bool GameController::StartLevelLoad() {
  // Two loads at once would overwrite each other's `_currentLevelPrefab` and `_sceneLoad`, so a
  // call during a load changes nothing.
  if (IsLoading()) return false;
  _loadRoutine = StartRoutine(LoadLevelRoutine());
  return true;
}

engine::Routine GameController::LoadLevelRoutine() {
  int failures = 0;
  // Each turn tries the position `_levelSceneIndex` names at that moment. `SkipPosition` moves it
  // on after a failure, and the loop ends with a spawned level or when a whole pass has failed.
  for (;;) {
    if (MainCameraController* camera = _cameraController.Get()) camera->SetCameraDist(0);
    bool handedOver = false;
    co_await StartRoutine(GetLevelPrefabRoutine(_levelSceneIndex, handedOver));
    // The flag decides, not the stored template alone: after a failed pick that member can still
    // hold the template of an earlier level.
    BaseLevel* prefab = handedOver ? _currentLevelPrefab.Get() : nullptr;
    BaseMechanic* mechanic = prefab != nullptr ? MechanicFor(*prefab) : nullptr;
    if (mechanic == nullptr) {
      if (!SkipPosition(failures)) co_return;
      continue;
    }
    // The reset must precede the reading of the capacity below, so the truck starts the level with
    // the value that holds after it.
    for (Upgradable* upgrade : Upgrades()) {
      if (upgrade != nullptr) upgrade->ResetRVUpgrades();
    }
    PlayerController* truck = playerController.Get();
    if (truck != nullptr && CapacityUpgrade)
      truck->SetMaxCapacity(CapacityUpgrade->CurrentCapacity(), false);
    // With no damping the camera goes to the new level's start without gliding there; `SpawnWith`
    // restores the damping.
    if (MainCameraController* camera = _cameraController.Get())
      camera->SetCameraDamping(engine::Vector3(0.0f));
    // Raw pointers may not be used across the wait below, as the mode could be destroyed
    // meanwhile. The reference is read again afterwards.
    engine::Ref<BaseMechanic> picked(mechanic);
    if (BaseMechanic* running = _currentMechanic.Get()) {
      co_await running->StartRoutine(running->DestroyLevelRoutine());
    }
    // Only data that destroys them could take the template or mode away.
    prefab = _currentLevelPrefab.Get();
    mechanic = picked.Get();
    if (prefab == nullptr || mechanic == nullptr) {
      Ctx().log().Error("GameController: the level template was destroyed before its spawn");
      if (!SkipPosition(failures)) co_return;
      continue;
    }
    SpawnWith(*mechanic, *prefab);
    co_return;
  }
}

// `handedOver` refers to a local of the calling routine, which stays valid because the caller
// waits for this one. It becomes true at the very end, so every early exit counts as a failure.
engine::Routine GameController::GetLevelPrefabRoutine(int levelIndex, bool& handedOver) {
  const LevelSequence sequence = CurrentLevelSequence(Ctx());
  if (sequence.empty())
    Ctx().log().Warning("GameController: the level sequence is empty; list scene " +
                        std::to_string(levelIndex) + " plays with its main level");
  const std::optional<LevelScenePick> pick =
      levelScenesModule.Pick(sequence, levelIndex, _currentScene, _override);
  if (!pick) {
    Ctx().log().Error("GameController: position " + std::to_string(levelIndex) +
                      " names no scene of the level-scene list");
    co_return;
  }
  auto& scenes = Ctx().Get<engine::SceneManager>();
  const std::string path = scenes.ScenePath(pick->scenesNumber);
  RunEvents::Report(*this, "level_load",
                    {{"index", pick->entry},
                     {"scene", pick->scenesNumber},
                     {"position", pick->position},
                     {"counter", levelIndex}});
  if (pick->load) {
    _currentScene = pick->entry;
    // The old template is dropped before the load, or the wait below would end at once with the
    // previous level.
    _currentLevelPrefab.Reset();
    _sceneLoad = scenes.LoadSceneAsync(pick->scenesNumber);
    if (_sceneLoad == nullptr) {
      // A scene that failed must not count as the current one, or a later pick could take it as
      // loaded.
      _currentScene.reset();
      Ctx().log().Error("GameController: level scene " + std::to_string(pick->scenesNumber) +
                        " is not in the build list");
      co_return;
    }
    // The load's end also ends this wait, since a scene without a level would otherwise hold the
    // routine forever.
    co_await engine::WaitUntil([this] { return _currentLevelPrefab || _sceneLoad->isDone(); });
    if (_sceneLoad->failed()) {
      _currentScene.reset();
      Ctx().log().Error("GameController: level scene " + std::to_string(pick->scenesNumber) +
                        " did not load");
      co_return;
    }
    // The scene's objects are all created once its load is done.
    co_await engine::WaitUntil([this] { return _sceneLoad->isDone(); });
  }
  if (!_currentLevelPrefab) {
    Ctx().log().Error("GameController: level scene " + std::to_string(pick->scenesNumber) +
                      " hands over no level");
    co_return;
  }
  handedOver = true;
}

BaseMechanic* GameController::MechanicFor(const BaseLevel& levelPrefab) const {
  const MechanicType type = levelPrefab.Type();
  for (const auto& ref : _mechanics) {
    // The first mode in list order wins when several share a type.
    if (BaseMechanic* mechanic = ref.Get(); mechanic != nullptr && mechanic->Type() == type)
      return mechanic;
  }
  Ctx().log().Error("GameController: no game mode plays levels of type " +
                    std::to_string(static_cast<int>(type)));
  return nullptr;
}

bool GameController::SkipPosition(int& failures) {
  const int count = GetLevelsCount();
  const int pass =
      std::max(1, count > 0 ? count : static_cast<int>(levelScenesModule.Scenes().size()));
  // `failures` counts within one load. With 12 positions the first 11 failures move on and the
  // 12th quits the game. An empty sequence uses the number of listed scenes, and at least 1.
  if (++failures >= pass) {
    Ctx().log().Error("GameController: no position of the level sequence can be played");
    Ctx().app().Quit();
    return false;
  }
  // The override is cleared so that the next position is picked on its own terms. The level
  // counter stays, as a skipped position is not a finished level.
  _override = {};
  ++_levelSceneIndex;
  CheckToJumpOverFirstGroupScenes();
  return true;
}

void GameController::SpawnWith(BaseMechanic& mechanic, BaseLevel& levelPrefab) {
  // A mode that already runs is kept for its next level. On a change the old one stops before the
  // new one starts, so two are never active together.
  if (_currentMechanic.Get() != &mechanic) {
    if (BaseMechanic* running = _currentMechanic.Get()) running->StopMechanic();
    _currentMechanic = &mechanic;
    mechanic.StartMechanic();
  }
  // Cleared before the spawn, so an end raised by the new level is accepted.
  _levelEnded = false;
  mechanic.SpawnLevel(levelPrefab, _currentLevelIndex, UseUnlimitedCapacityGifts,
                      levelPrefab.Type() != MechanicType::Tutorial);
  if (BaseLevel* level = mechanic.CurrentLevel()) ShowSnow(*level);
  engine::Ref<MainCameraController> camera = _cameraController;
  // The camera gets 0.1 s without damping to settle at the new level before its usual damping
  // returns.
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .AppendInterval(0.1f)
      .AppendCallback([camera] {
        if (camera) camera->ResetCameraDamping();
      })
      .SetTarget(*this);
  OnLoadLevel.Invoke(levelPrefab.IndexForGameSettings, false);
}

void GameController::ShowSnow(const BaseLevel& level) {
  engine::GameObject* object = snow.Get();
  if (object == nullptr) return;
  // The theme type is a set of flags, so snow needs the environment bit along with a snowy level
  // and the Christmas theme.
  const bool environment = (static_cast<int>(GameThemeController::TypeOf(Ctx())) &
                            static_cast<int>(ChristmasType::Environment)) != 0;
  const bool shown = level.Snowy() && GameThemeController::IsChristmas(Ctx()) && environment;
  // Compared before the switch, so the report is written on a change and not on each level.
  const bool changed = object->activeSelf() != shown;
  object->SetActive(shown);
  if (changed) RunEvents::Report(*this, "snow", {{"shown", shown}});
}

// ---- end of a level ----

void GameController::NextLevel(bool isNeedIncrease, int gainedMoney) {
  // A level ends once: a repeated end event would advance the counters twice. `SpawnWith` opens
  // the gate again.
  if (_levelEnded) return;
  _levelEnded = true;
  _override.CurrentLevelIsOverrided = false;
  BaseMechanic* mechanic = _currentMechanic.Get();
  PlayerController* truck = playerController.Get();
  // Sent before the counters move, so the event carries the index of the level that ended. Its
  // money adds the truck's count to the gain: 50 gained and 120 on the truck give 170.
  if (AnalyticsEvents* analytics = AnalyticsEvents::Instance(Ctx())) {
    const BaseLevel* level = mechanic != nullptr ? mechanic->CurrentLevel() : nullptr;
    analytics->LevelEndEvent(
        _currentLevelIndex,
        level != nullptr ? AnalyticsEvents::Text(level->IdForAnalytcs()) : std::nullopt,
        gainedMoney + (truck != nullptr ? truck->MoneyCount() : 0),
        truck != nullptr ? truck->CarsTaken() : 0, mechanic != nullptr ? mechanic->Timer() : 0);
  }
  // Without an increase both counters stay, and the load below takes the same position again.
  if (isNeedIncrease) {
    ++_currentLevelIndex;
    ++_levelSceneIndex;
    CheckToJumpOverFirstGroupScenes();
    auto& store = Ctx().Get<engine::KeyValueStore>();
    store.SetInt(kLevelKey, _currentLevelIndex);
    store.SetInt(kLevelSceneKey, _levelSceneIndex);
    StopBeforeSwitch::CheckSawSwitcher(Ctx());
    // Flushed before the next load starts, so progress is kept even if that load fails.
    store.Flush();
    RunEvents::Report(*this, "save", {{"reason", "level"}});
  }
  StartLevelLoad();
  auto& sdk = Ctx().Get<engine::Sdk>();
  sdk.NewPlay();
  sdk.ShowRatingPopupIfDue();
  OnEndLevel.Invoke();
}

// ---- saving ----

void GameController::Save(std::string_view reason) {
  // Upgrades and truck write their values first and one flush then covers them all. The level
  // counters are not among them, as `NextLevel` stores those.
  for (Upgradable* upgrade : Upgrades()) {
    if (upgrade != nullptr) upgrade->Save();
  }
  if (PlayerController* truck = playerController.Get()) truck->Save();
  Ctx().Get<engine::KeyValueStore>().Flush();
  RunEvents::Report(*this, "save", {{"reason", std::string(reason)}});
}

void GameController::OnApplicationPause(bool paused) {
  // Mobile systems may end a paused app without a quit call, so a pause has to save as well.
  if (paused) Save("pause");
}

void GameController::OnApplicationFocus(bool focused) {
  if (!focused) Save("focus");
}

void GameController::OnApplicationQuit() { Save("quit"); }

}  // namespace towline
