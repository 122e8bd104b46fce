// The game flow: one component in the game scene, kept across scene loads
// and reachable as the single instance. When it is created it wires the
// truck, the camera, the game modes, the upgrades and the touch surface
// together and starts the first level load; then it runs the loop of levels.
// Each level load picks the level scene of the position counter from the
// remote level sequence (loading it only when it is not the current one),
// tears the old level down through the running game mode, switches to the
// mode of the new level's type and has it spawn the level. Each end of a
// level sends the level-end analytics event, advances and stores the
// counters on a win and starts the next load. The persistent state is saved
// on pause, focus loss and quit.
//
// Traces: `level_load` (every load routine, once its scene is picked, also
// when the scene is reused) and `save` (docs/trace.md). Wallet changes name
// their reasons: "upgrade" (an upgrade's price) and "offline" (an offline
// award).
//
// Choices and mends:
//  - An empty level sequence plays list scene p at counter p with both
//    template flags off, with a warning at each load.
//  - An unplayable position (its scene not in the list, a load that failed,
//    a scene without a level, a level no game mode serves) is an error line;
//    the load moves on to the next position (counter + 1, jump-over rule).
//    A whole pass of the sequence without a playable position ends the run
//    with an error line.
//  - One level-load routine at a time: a start while one runs (a cheat
//    click) is ignored.
//  - One end per spawned level: a second `OnEndLevel` of the same level
//    changes nothing.
//  - The end of a won level flushes the store after writing the counters,
//    so a killed game restarts at its last finished level and wallet.
//  - Stored counters below 0 read 0.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "game/interface/CanvasController.h"
#include "game/interface/OfflineProfit.h"
#include "game/interface/Upgradable.h"
#include "game/levels/BaseMechanic.h"
#include "game/levels/LevelFlow.h"
#include "game/levels/LevelScenesModule.h"
#include "game/levels/MainCameraController.h"
#include "game/truck/PlayerController.h"

namespace towline {

// Whether this build carries the developer tools (the level-select window).
#ifdef TOWLINE_DEVELOPMENT_BUILD
inline constexpr bool kDevelopmentBuild = true;
#else
inline constexpr bool kDevelopmentBuild = false;
#endif

// The level-select cheat window: one button per level scene. Development
// builds only: elsewhere it keeps its open button hidden and spawns nothing.
class CheatsWindow : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using ClickHandler = std::function<void(int)>;

  engine::Ref<engine::GameObject> ButtonPrefab;
  engine::Ref<engine::Transform> ButtonsContainer;
  std::vector<engine::Ref<engine::GameObject>> SpawnedButtons;
  engine::Ref<engine::GameObject> CheatWindowOpenBtn;
  engine::Ref<engine::Text> LevelIndexText;

  // Replaces the buttons with one per index; a click calls `onClick` with it.
  void SpawnButtons(const std::vector<int>& indices, ClickHandler onClick);
  void UpdateLevelIndexText(int indexForGameSettings);
  void EnableCheats(bool enable);

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("ButtonPrefab", ButtonPrefab);
    v.Field("ButtonsContainer", ButtonsContainer);
    v.Field("SpawnedButtons", SpawnedButtons);
    v.Field("CheatWindowOpenBtn", CheatWindowOpenBtn);
    v.Field("LevelIndexText", LevelIndexText);
  }
};

// Switches its objects on when it is created, in development builds only:
// the developer tools of the game scene (the debug overlay) wait inactive
// in its data.
class DevelopmentOnly : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  std::vector<engine::Ref<engine::GameObject>> objects;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("objects", objects);
  }
};

class GameController : public engine::Behaviour, public LevelFlow {
 public:
  using Behaviour::Behaviour;
  static constexpr const char* kLevelKey = "level";
  static constexpr const char* kLevelSceneKey = "levelScene";

  // The single instance, or null.
  static GameController* s_Instance(engine::Context& context);

  // ---- scene data ----
  engine::Ref<CanvasController> _canvasController;
  engine::Ref<PlayerController> playerController;
  engine::Ref<MainCameraController> _cameraController;
  std::vector<engine::Ref<BaseMechanic>> _mechanics;
  engine::Ref<engine::GameObject> snow;
  LevelScenesModule levelScenesModule;
  engine::Ref<Speed> SpeedUpgrade;
  engine::Ref<Capacity> CapacityUpgrade;
  engine::Ref<OfflineProfit> OfflineProfitUpgrade;
  engine::Ref<TowSpeed> TowSpeedUpgrade;
  engine::Ref<CheatsWindow> Cheats;

  bool UseUnlimitedCapacityGifts = false;

  // ---- events ----
  // (indexForGameSettings, showStackCounter), at the end of every load.
  engine::Event<int, bool> OnLoadLevel;
  // Last, when a level has ended.
  engine::Event<> OnEndLevel;

  // ---- values ----
  bool CurrentLevelIsOverrided() const { return _override.CurrentLevelIsOverrided; }
  int OverridedLevelIndexGS() const { return _override.OverridedLevelIndexGS; }
  LevelOverride CurrentOverride() const override { return _override; }
  int LevelSceneIndex() const override { return _levelSceneIndex; }
  int CurrentLevelIndex() const { return _currentLevelIndex; }
  BaseMechanic* CurrentMechanic() const { return _currentMechanic.Get(); }
  // The list entry loaded last; none before the first load.
  std::optional<int> CurrentScene() const { return _currentScene; }
  bool IsLoading() const { return _loadRoutine.IsRunning(); }

  // ---- level order ----
  int GetLevelsCount();
  int GetNearestBonusLevelIndex(int currentLevelIndex);
  int GetStartIndexOfLevelGroup(int currentLevelIndex);
  void CheckToJumpOverFirstGroupScenes();

  // ---- operations ----
  // The level scene hands over its template when it is created.
  void SetLevelPrefab(BaseLevel* levelPrefab);
  // Starts the level-load routine; false (nothing started) while one runs.
  bool StartLevelLoad();
  // The running mode's end of a level.
  void NextLevel(bool isNeedIncrease, int gainedMoney);
  // Upgrades, offline income and truck store themselves, then the store is
  // flushed; `reason` goes to the trace.
  void Save(std::string_view reason);

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_canvasController", _canvasController);
    v.Field("playerController", playerController);
    v.Field("_cameraController", _cameraController);
    v.Field("_mechanics", _mechanics);
    v.Field("snow", snow);
    v.Field("levelScenesModule", levelScenesModule);
    v.Field("SpeedUpgrade", SpeedUpgrade);
    v.Field("CapacityUpgrade", CapacityUpgrade);
    v.Field("OfflineProfitUpgrade", OfflineProfitUpgrade);
    v.Field("TowSpeedUpgrade", TowSpeedUpgrade);
    v.Field("Cheats", Cheats);
  }

 private:
  void LoagGameSettings();
  void InitMechanics();
  void ReadCounters();
  void LoadUpgrades();
  void SubscribeUpgrades();
  void HandOverTruckState();
  void SubscribeTruck();
  void SetupCheats();
  void OnCheatClick(int index);
  void OnSwitchPath(engine::Spline* spline);
  void AddWallet(int count, const char* reason);
  void UpdateTruckSkin();
  std::vector<Upgradable*> Upgrades() const;

  engine::Routine LoadLevelRoutine();
  // Picks and loads the scene of the counter; true once a template is in.
  engine::Routine GetLevelPrefabRoutine(int levelIndex, bool& handedOver);
  // The mode serving the template's type, or null with an error line.
  BaseMechanic* MechanicFor(const BaseLevel& levelPrefab) const;
  void SpawnWith(BaseMechanic& mechanic, BaseLevel& levelPrefab);
  // An unplayable position: the next one, or false once a whole pass failed.
  bool SkipPosition(int& failures);
  void ShowSnow(const BaseLevel& level);

  int _currentLevelIndex = 0;
  int _levelSceneIndex = 0;
  engine::Ref<BaseMechanic> _currentMechanic;
  engine::Ref<BaseLevel> _currentLevelPrefab;
  std::optional<int> _currentScene;
  LevelOverride _override;
  engine::RoutineHandle _loadRoutine;
  // The level scene's load, kept here rather than in the routine's frame.
  std::shared_ptr<engine::SceneLoadOperation> _sceneLoad;
  // The level spawned last has ended (its end was handled).
  bool _levelEnded = true;
};

}  // namespace towline
