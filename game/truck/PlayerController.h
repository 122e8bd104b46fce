// The player's tow truck: the hub that owns the drive, the wallet and level
// money, the engine sound and the skin, and references the towed stack, the
// tow ring and the four trigger volumes. It has no per-frame work of its own:
// the drive runs the frames and the volumes bring the contacts. `SetTouch`
// wires it once (subscription order is run order), `Init` resets it for each
// level, and its callbacks tell the rest of the game what happens.
//
// Handlers of parked cars and of road objects live in PlayerControllerRoad.cpp.
// The passenger module is optional: a truck without one meets no passengers.
//
// Choices and mends:
//  - Driving off beside a forbidden car runs the exit's highlight, ring and
//    button steps but keeps the car as the last entry, so the standstill
//    enters it again.
//  - The level money takes `max(count, -MoneyCount)`; the counter over the
//    truck shows that applied change.
//  - The entries, the auto-drive target and the cars' handlers hold weak
//    handles: a car freed with its level reads as absent.
//  - A car's unlimited-capacity video restarts the ring only while that car
//    is the current entry; the stack's counter is redrawn once `Unlimited`
//    is set.
//  - Entering the crusher switches the follower off at once, not a frame
//    later as a disallow does, so the tween along the crusher's path is the
//    truck's only writer.
//  - The waiting pick-up is remembered before the module is asked for it.
//  - A gift box entered while the gift routine of an earlier one still runs
//    stops that routine first: the truck holds one routine handle, and the
//    exit stops only the one it holds.
//  - The timed allow of a stop before a switch dies with every disallow,
//    forced stop and fly-back the truck causes, with `Init` and with the
//    next such stop.
//  - Only the barrier being paid (`LastEnteredBarrier`) ends the barrier
//    pass: another barrier's exit or deactivation changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/spline/Spline.h"
#include "game/foundation/Sound.h"
#include "game/truck/BaseTakeCarProgress.h"
#include "game/truck/CarsStack.h"
#include "game/truck/DriveReport.h"
#include "game/truck/InteractionWithNpsModule.h"
#include "game/truck/MechanicType.h"
#include "game/truck/MoveSoundModule.h"
#include "game/truck/PlayerMoneyModule.h"
#include "game/truck/SkinSettings.h"
#include "game/truck/SplineMoveModule.h"
#include "game/truck/TriggerModule.h"
#include "game/truck/VisualModule.h"

namespace towline {

class TouchController;
class TutorialCar;
class SwitchPathTrigger;
class PauseAutoMoveTrigger;
class Hummock;
class Yardstick;
class BarrierPassTrigger;
class PileOfCashTrigger;
class GiftBox;

class PlayerController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  ~PlayerController() override;

  // ---- scene data ----
  SplineMoveModule _moveModule;
  MoveSoundModule moveSoundModule;
  VisualModule _visualModule;
  engine::Ref<TriggerModule> _sideTriggerModule;
  engine::Ref<TriggerModule> _frontTriggerModule;
  engine::Ref<CarCollectTriggerModule> _leftCollectTrigger;
  engine::Ref<CarCollectTriggerModule> _rightCollectTrigger;
  engine::Ref<engine::Transform> backTrigger;
  engine::Ref<engine::Transform> soundTargetTrigger;
  PlayerMoneyModule _moneyModule;
  engine::Ref<CarsStack> _carsStack;
  engine::Ref<PlayerProgress> _playerProgress;
  engine::Ref<engine::Transform> _visual;
  engine::Ref<engine::Transform> _pivot;
  engine::Ref<engine::Transform> _basePlayer;
  float _maxTrailSpeed = 5.0f;
  engine::Ref<PassBarrierProgress> BarrierProgress;
  engine::Ref<PassBarrierProgress> giftBoxProgress;
  SoundModule _crashSound;
  SoundModule PickupTrueCarSound;
  SoundModule PickupFalseCarSound;
  SoundModule PickingCarSound;
  SoundModule StartPickingCarSound;
  SoundModule PassPaySound;
  SoundModule PassEndPaySound;
  SoundModule enterHummockSound;
  SoundModule PickingGiftSound;
  bool useLiftingCrane = false;
  bool allowAutoMove = false;
  engine::Ref<engine::ConfigurableJoint> joint;
  engine::Ref<engine::BoxCollider> jointCollider;
  engine::Ref<engine::Transform> popups;
  std::optional<InteractionWithNpsModule> interactionWithNpsModule;

  // ---- events ----
  engine::Event<> OnLose;
  engine::Event<int, float> OnAddGlobalMoney;
  engine::Event<TutorialCar&> OnEnterTutorialCar;
  engine::Event<> OnTakeCar;
  engine::Event<> OnTruckBump;
  engine::Event<int> OnAddCar;
  engine::Event<int> OnRemoveCar;
  engine::Event<engine::Spline*> OnSwitchPath;
  engine::Event<> OnStartMove;
  engine::Event<> OnStopMove;
  engine::Event<> OnChangeSkin;

  // ---- values ----
  int GlobalMoneyCount() const { return _moneyModule.GlobalCount(); }
  int MoneyCount() const { return _moneyModule.MoneyCount(); }
  float PathPosition() const { return _isInFinish ? 1.0f : _moveModule.PathPosition(); }
  bool IsFillProgress() const;
  float Speed() const { return _moveModule.Speed(); }
  bool IsMove() const { return _moveModule.IsMove(); }
  int CarsTaken() const { return _carsTaken; }
  float TF() const { return _moveModule.TF(); }
  int CurrentLevelNumber() const { return _currentLevelNumber; }
  int GetCurrentLevelNum() const { return _currentLevelNumber; }
  PlayerSkin CurrentSkin() const { return _visualModule.CurrentSkin(); }
  PlayerSkin DefaultSkin() const { return _visualModule.DefaultSkin(); }
  const SkinSettings& DefaultSettings() const { return _defaultSettings; }
  // The last entry first met by a collect volume, or null.
  CollectableCar* LastEnteredCar() const;
  std::size_t EnteredCount() const;
  CollectableCar* CurrentAutoMoveTarget() const { return _currentAutoMoveTarget.Get(); }
  SplineMoveModule& Drive() { return _moveModule; }
  const SplineMoveModule& Drive() const { return _moveModule; }
  // The stop before a switch still waits to allow the drive.
  bool IsStopPending() const { return _stopRoutine.IsRunning(); }
  InteractionWithNpsModule* PassengerModule() {
    return interactionWithNpsModule ? &*interactionWithNpsModule : nullptr;
  }
  NPCPickupTrigger* WaitingPickup() const { return LastNPCPickupTrigger.Get(); }
  BarrierPassTrigger* EnteredBarrier() const { return LastEnteredBarrier.Get(); }
  bool IsEnterBarrierPass() const { return _isEnterBarrierPass; }

  // ---- start-up and level ----
  void SetTouch(TouchController* touchController);
  void Init(engine::Spline* spline, MechanicType mechanicType, engine::Transform* levelTransform,
            int levelNumber, bool showStackCounter);
  void SetMaxSpeed(float newMaxSpeed);
  void SetMaxCapacity(int newMaxCapacity, bool updateVisual);
  void SetTowSpeed(float speed);
  void OnLoadLevel(bool showStackCounter);
  void AllowMove() { _moveModule.AllowMove(); }
  void DisallowMove();
  // The drive's halt and fly-back, each ending a timed stop first.
  void ForceStop();
  void FlyAway(std::function<void()> onEndFly = {});
  void GameOver(bool isWin);
  void SetNewPath(engine::Spline* spline);

  // ---- money ----
  void AddGlobalMoneyCount(int count, bool isInvokeEvent, float duration,
                           const std::string& reason = "other");
  void AddLocalMoneyCount(int count);

  // ---- skins ----
  void Save();
  void LoadSkin();
  void SetSkin(int skinId);
  void UpdateSkin(int speedLevel, int capacityLevel, int offlineProfitLevel);
  void PlayUpgradeSpeedPS() { _visualModule.PlayUpgradeSpeedPS(); }
  void PlayUpgradeCapacityPS() { _visualModule.PlayUpgradeCapacityPS(); }

  // ---- parked cars (PlayerControllerRoad.cpp) ----
  void EnterCollectableCar(CollectableCar& car);
  void ExitCollectableCar(CollectableCar& car);
  void AddToStack(CollectableCar& car, bool isOldTakeVersion);
  void AutoMoveToCar(CollectableCar& collectableCar);

  // ---- road objects (PlayerControllerRoad.cpp) ----
  void OnCrush(Obstacle& obstacle);
  void EnterYardstick(Yardstick& yardstick);
  void EnterTutorialCar(TutorialCar& tutorialCar);
  void EnterSwitchPath(SwitchPathTrigger& switchPathTrigger);
  void EnterGiftBox(GiftBox& giftBox);
  void ExitGiftBox();
  void Stop(float time);
  void EnterPauseAutoMove(PauseAutoMoveTrigger& pauseAutoMoveTrigger);
  void EnterHummock(Hummock& hummock);
  void EnterNPCPickup(NPCPickupTrigger& trigger);
  void ExitNPCPickup(NPCPickupTrigger& trigger);
  void OnPickUpNpc(int reward);
  // Toll barriers and piles of cash: an absent trigger does nothing.
  void EnterBarrierPass(BarrierPassTrigger* trigger);
  void ExitBarrierPass(BarrierPassTrigger* trigger, bool instantly);
  void EnterPileOfCash(PileOfCashTrigger* trigger);

  // ---- engine calls ----
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_moveModule", _moveModule);
    v.Field("moveSoundModule", moveSoundModule);
    v.Field("_visualModule", _visualModule);
    v.Field("_sideTriggerModule", _sideTriggerModule);
    v.Field("_frontTriggerModule", _frontTriggerModule);
    v.Field("_leftCollectTrigger", _leftCollectTrigger);
    v.Field("_rightCollectTrigger", _rightCollectTrigger);
    v.Field("backTrigger", backTrigger);
    v.Field("soundTargetTrigger", soundTargetTrigger);
    v.Field("_moneyModule", _moneyModule);
    v.Field("_carsStack", _carsStack);
    v.Field("_playerProgress", _playerProgress);
    v.Field("_visual", _visual);
    v.Field("_pivot", _pivot);
    v.Field("_basePlayer", _basePlayer);
    v.Field("_maxTrailSpeed", _maxTrailSpeed);
    v.Field("BarrierProgress", BarrierProgress);
    v.Field("giftBoxProgress", giftBoxProgress);
    v.Field("_crashSound", _crashSound);
    v.Field("PickupTrueCarSound", PickupTrueCarSound);
    v.Field("PickupFalseCarSound", PickupFalseCarSound);
    v.Field("PickingCarSound", PickingCarSound);
    v.Field("StartPickingCarSound", StartPickingCarSound);
    v.Field("PassPaySound", PassPaySound);
    v.Field("PassEndPaySound", PassEndPaySound);
    v.Field("enterHummockSound", enterHummockSound);
    v.Field("PickingGiftSound", PickingGiftSound);
    v.Field("useLiftingCrane", useLiftingCrane);
    v.Field("allowAutoMove", allowAutoMove);
    v.Field("joint", joint);
    v.Field("jointCollider", jointCollider);
    v.Field("popups", popups);
    v.Field("interactionWithNpsModule", interactionWithNpsModule);
  }

 private:
  // ---- wiring (PlayerController.cpp) ----
  void WireAds();
  void WireSounds();
  void WireStack();
  void WireDrive(TouchController* touchController);
  void WireCollectTriggers();
  void WireRoadObjects();
  void WirePassengers();
  void AskForPickup(NPCPickupTrigger& trigger);
  void OnMoveHandler(float speed);
  void OnDriveOff();
  void OnStandstill();
  void OnAddRvCar();
  // The parts a skin places by position and scale, with their groups.
  struct PlacedPart {
    engine::Transform* transform;
    engine::Vector3 SkinSettings::*position;
    engine::Vector3 SkinSettings::*scale;
  };
  std::array<PlacedPart, 5> PlacedParts() const;
  void ApplySkinSettings(const PlayerSkin& skin);
  void CaptureDefaultSettings();
  engine::Routine ReparentVisualRoutine();
  void StopReports();

  // ---- parked cars (PlayerControllerRoad.cpp) ----
  void StartAddCarFillProgress(CollectableCar& car);
  void OnStartTake();
  void OnEndTake(CollectableCar& car);
  void OnAdded(CollectableCar& car, bool isOldTakeVersion);
  void OnWatchUnlimited(const engine::Ref<CollectableCar>& car);
  // Exit steps 1 to 3: highlight, ring, unlimited-capacity button.
  void LeaveCar(CollectableCar& car);
  void CancelStop();
  engine::Routine TimedAllowRoutine(float time);
  void OnFullBarrierRing(BarrierPassTrigger& trigger);
  void PayToll(int price);
  void MakeStackUnlimited();
  engine::Routine TakeGiftBoxRoutine(engine::Ref<GiftBox> giftBox);
  void GiftRingFull(const engine::Ref<GiftBox>& giftBox);
  void StopGiftBoxRoutine();

  std::vector<engine::Ref<CollectableCar>> EnteredCars;
  engine::Ref<CollectableCar> _currentAutoMoveTarget;
  engine::Ref<NPCPickupTrigger> LastNPCPickupTrigger;
  engine::Ref<BarrierPassTrigger> LastEnteredBarrier;
  bool _isEnterBarrierPass = false;
  int _carsTaken = 0;
  int _currentLevelNumber = 0;
  bool _isInFinish = false;
  SkinSettings _defaultSettings;
  engine::RoutineHandle _stopRoutine;
  engine::RoutineHandle _takeGiftBoxRoutine;
  engine::RoutineHandle _reparentRoutine;
  TruckReport report_;
  int reportHook_ = 0;
};

}  // namespace towline
