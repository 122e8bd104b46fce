// The truck's wiring, per-level reset, lifecycle, money and skins.
#include "game/truck/PlayerController.h"

#include <array>
#include <limits>
#include <utility>

#include "engine/core/Context.h"
#include "game/foundation/AdController.h"
#include "game/foundation/TarselGameSettings.h"
#include "game/interface/TouchController.h"
#include "game/levels/Obstacle.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SwitchPathTrigger.h"
#include "game/levels/TutorialCar.h"

namespace towline {
namespace {

// Connects the truck's modules to one another through callbacks and resets them for each level.
// SetTouch makes the subscriptions, and from then on touch input starts and stops _moveModule,
// whose events drive the visuals, the engine sound and the drive-off and standstill handlers,
// while the trigger volumes call the road handlers. Stack events feed the level money and the
// count of cars taken. Init then clears what a level leaves behind, and LoadSkin records the
// scene's own placement before a skin moves parts. Scene parts are held by handles that are tested
// for null where they are dereferenced here.
void Place(engine::Transform* target, const engine::Vector3& position,
           const engine::Vector3& scale) {
  if (target == nullptr) return;
  target->SetLocalPosition(position);
  target->SetLocalScale(scale);
}

// Passes null through, so PlacedParts can list a part the truck lacks and its users skip that
// entry.
engine::Transform* TransformOf(engine::Component* component) {
  return component != nullptr ? &component->transform() : nullptr;
}

}  // namespace

// Covers a truck destroyed without OnDestroy. After OnDestroy it does nothing, because StopReports
// has already zeroed the hook id.
PlayerController::~PlayerController() { StopReports(); }

// ---- lifecycle ----

void PlayerController::Awake() {
  // Last of the frame's end, so a sample sees what every other part did.
  engine::Ref<PlayerController> self(this);
  // The returned id is the only way back to this hook, so it is kept for StopReports, which takes
  // 0 to mean that no hook is registered.
  reportHook_ = Ctx().AddHook(
      engine::Phase::FrameEnd,
      [self] {
        // The hook lives in the context and not in the truck, so it tests its weak handle each
        // frame before it touches a member.
        PlayerController* truck = self.Get();
        if (truck != nullptr && !truck->IsDestroyed())
          truck->report_.Sample(truck->Ctx(), truck->_moveModule);
      },
      std::numeric_limits<int>::max());
}

// The engine sound is set up here because WireSounds does not list it.
void PlayerController::Start() { moveSoundModule.Init(*this); }

void PlayerController::OnDestroy() {
  // These three are the sounds the road handlers start with PlayFrequently, which run until
  // someone stops them. The others are started with PlayOnce and need no stop here.
  PickingGiftSound.Stop();
  PickingCarSound.Stop();
  PassPaySound.Stop();
  StopReports();
}

// Can be called repeatedly: the first call removes the hook and zeroes the id, and later calls
// return at once.
void PlayerController::StopReports() {
  if (reportHook_ == 0) return;
  Ctx().RemoveHook(reportHook_);
  reportHook_ = 0;
}

void PlayerController::OnApplicationPause(bool paused) {
  if (paused) {
    // Pausing stops the drive just as lifting the finger does. Coming back resumes only the
    // sounds, so the truck stands until something starts the drive again.
    _moveModule.StopMove(false);
  } else if (SoundController* sounds = SoundController::Instance(Ctx())) {
    sounds->ContinueSounds();
  }
}

void PlayerController::OnApplicationFocus(bool focused) {
  if (!focused) {
    // Same rule as for a pause, since losing focus need not come with one. Handling both means
    // that StopMove may be called twice in a row.
    _moveModule.StopMove(false);
  } else if (SoundController* sounds = SoundController::Instance(Ctx())) {
    sounds->ContinueSounds();
  }
}

// ---- wiring ----

void PlayerController::SetTouch(TouchController* touchController) {
  // The order of these steps decides the order in which handlers run. WireDrive comes before
  // WireCollectTriggers, so on a drive-off the wheel animation and the engine sound start before
  // OnDriveOff leaves a car or tells outside listeners.
  WireAds();
  _moveModule.SetTouch(touchController, allowAutoMove, joint.Get());
  WireSounds();
  _visualModule.Init(_basePlayer.Get());
  // A truck with a lifting crane does not use the tow ring: it is not set up here, and
  // StartAddCarFillProgress and LeaveCar skip it on the same flag.
  if (!useLiftingCrane) {
    if (PlayerProgress* ring = _playerProgress.Get()) {
      engine::Ref<PlayerController> self(this);
      // Gives the ring a live test for a standing truck. A truck that is gone answers false, the
      // same as a moving one.
      ring->Init([self] { return self && !self->_moveModule.IsMove(); });
    }
  }
  WireStack();
  _moneyModule.Init(*this);
  WireDrive(touchController);
  WireCollectTriggers();
  WireRoadObjects();
  if (InteractionWithNpsModule* passengers = PassengerModule()) passengers->Init(*this);
}

void PlayerController::WireAds() {
  engine::Context& ctx = Ctx();
  // Both ends of an interstitial and of a rewarded ad stop the drive, so a touch begun before the
  // ad does not carry the truck on through it.
  CallbackList<>* lists[] = {
      &AdController::s_OnCompleteInterstitial(ctx), &AdController::s_OnCompleteReward(ctx),
      &AdController::s_OnStartInterstitial(ctx), &AdController::s_OnStartReward(ctx)};
  for (CallbackList<>* list : lists) list->Add(*this, [this] { _moveModule.StopMove(false); });
}

void PlayerController::WireSounds() {
  // Each module's own sound-off stop, in the wiring's order.
  SoundModule* sounds[] = {&PickupTrueCarSound, &PickupFalseCarSound, &PickingCarSound,
                           &PassPaySound,       &PassEndPaySound,     &StartPickingCarSound,
                           &_crashSound,        &enterHummockSound,   &PickingGiftSound};
  for (SoundModule* sound : sounds) sound->Init(*this);
}

void PlayerController::WireStack() {
  CarsStack* stack = _carsStack.Get();
  if (stack == nullptr) return;
  engine::Ref<PlayerController> self(this);
  // The stack gets functions and not values, so it reads the speed and level of the moment. Once
  // the truck is gone both answer 0.
  stack->Init([self] { return self ? self->_moveModule.Speed() : 0.0f; }, _sideTriggerModule.Get(),
              _frontTriggerModule.Get(), [self] { return self ? self->_currentLevelNumber : 0; },
              useLiftingCrane);
  // The drive is blocked before OnLose goes out, so listeners find a truck that no pending timed
  // stop can set free. These are the same two steps as GameOver(false).
  stack->OnGameOver.Add(*this, [this] {
    DisallowMove();
    OnLose.Invoke();
  });
  stack->OnRemoveCar.Add(*this, [this](CollectableCar& car, int count) {
    // Takes the removed car's price back out of the level money. A car worth 50 passes -50; with
    // only 30 in hand, the applied change is -30 and the level money ends at 0.
    AddLocalMoneyCount(-car.Price());
    OnRemoveCar.Invoke(count);
    // Recounts from the stack itself after the listeners have run, so the figure stays right even
    // if one of them changes the stack.
    if (CarsStack* s = _carsStack.Get()) _carsTaken = static_cast<int>(s->CollectedCars().size());
  });
  // No money is added here, unlike the removal above: OnAdded pays the price, and only for a take
  // that is marked as the old version.
  stack->OnAddCar.Add(*this, [this](CollectableCar&, int count) {
    OnAddCar.Invoke(count);
    if (CarsStack* s = _carsStack.Get()) _carsTaken = static_cast<int>(s->CollectedCars().size());
  });
  // The count is added as it comes, so a loss has to arrive as a negative number.
  stack->OnChangePrice.Add(*this, [this](int count) { AddLocalMoneyCount(count); });
  stack->OnAddRvCar.Add(*this, [this] { OnAddRvCar(); });
}

void PlayerController::OnAddRvCar() {
  CarsStack* stack = _carsStack.Get();
  if (stack == nullptr) return;
  const int count = static_cast<int>(stack->CollectedCars().size());
  // Makes room for a car taken beyond the limit. With a capacity of 5 and 6 cars the capacity
  // becomes 6; with 5 cars it stays 5. One call raises it by one at most, so it relies on being
  // called for each such car.
  if (count > stack->MaxCapacity()) stack->SetMaxCapacity(stack->MaxCapacity() + 1, true);
}

void PlayerController::WireDrive(TouchController* touchController) {
  // Without a touch controller only the input is left out. The drive's own events are still wired,
  // so an automatic drive animates and sounds the same.
  if (touchController != nullptr) {
    touchController->OnDown.Add(*this, [this] { _moveModule.StartMove(); });
    touchController->OnUp.Add(*this, [this] { _moveModule.StopMove(false); });
  }
  SplineMoveModule& drive = _moveModule;
  drive.OnStartMove.Add(*this, [this] { _visualModule.StartMoveAnimation(); });
  drive.OnStopMove.Add(*this, [this] { _visualModule.StopMoveAnimation(); });
  drive.OnMove.Add(*this, [this](float speed) { OnMoveHandler(speed); });
  drive.OnFlyAway.Add(*this, [this] { _visualModule.DrawTrails(); });
  drive.OnSuperSpeed.Add(*this, [this](bool on) { _visualModule.SetActiveSuperSpeedPS(on); });
  // Both contact volumes are off for the whole flight, so objects passed on the way raise no road
  // handlers. The OnStopFlyAway handlers below must switch on exactly what these switch off, or
  // the truck would land without contacts.
  drive.OnFlyAway.Add(*this, [this] {
    if (TriggerModule* side = _sideTriggerModule.Get()) side->SetActive(false);
  });
  drive.OnFlyAway.Add(*this, [this] {
    if (TriggerModule* front = _frontTriggerModule.Get()) front->SetActive(false);
  });
  drive.OnStopFlyAway.Add(*this, [this] {
    if (TriggerModule* side = _sideTriggerModule.Get()) side->SetActive(true);
  });
  drive.OnStopFlyAway.Add(*this, [this] {
    if (TriggerModule* front = _frontTriggerModule.Get()) front->SetActive(true);
  });
  // The engine sound.
  drive.OnStartMove.Add(*this, [this] { moveSoundModule.StartMoveSound(); });
  drive.OnMove.Add(*this, [this](float speed) { moveSoundModule.MoveSound(speed); });
  drive.OnStopMove.Add(*this, [this] { moveSoundModule.StopMoveSound(); });
  TarselGameSettings::OnDisableSound(Ctx()).Add(*this, [this] { moveSoundModule.DisableSound(); });
}

void PlayerController::WireCollectTriggers() {
  // Both sides share the same handlers, so a car is treated alike whichever side meets it. A
  // missing side is skipped.
  for (CarCollectTriggerModule* trigger : {_leftCollectTrigger.Get(), _rightCollectTrigger.Get()}) {
    if (trigger == nullptr) continue;
    trigger->Init();
    trigger->OnEnterCar.Add(*this, [this](CollectableCar& car) { EnterCollectableCar(car); });
    trigger->OnExitCar.Add(*this, [this](CollectableCar& car) { ExitCollectableCar(car); });
  }
  // These add to the drive events that WireDrive has already subscribed to, so they run after the
  // animation and the engine sound.
  _moveModule.OnStartMove.Add(*this, [this] { OnDriveOff(); });
  _moveModule.OnStopMove.Add(*this, [this] { OnStandstill(); });
}

void PlayerController::WireRoadObjects() {
  TriggerModule* side = _sideTriggerModule.Get();
  TriggerModule* front = _frontTriggerModule.Get();
  // An obstacle counts as a crash through either volume. The speed, path and gift events below are
  // taken from the side volume alone, and barriers and piles of cash from the front alone.
  for (TriggerModule* module : {side, front}) {
    if (module != nullptr) module->OnEnterObstacle.Add(*this, [this](Obstacle& o) { OnCrush(o); });
  }
  if (side != nullptr) {
    side->OnEnterSpeedUp.Add(
        *this, [this](float factor) { _moveModule.SetMaxSpeedMultiplicator(factor); });
    side->OnEnterYardstick.Add(*this, [this](Yardstick& yardstick) { EnterYardstick(yardstick); });
    side->OnEnterTutorialCar.Add(*this, [this](TutorialCar& car) { EnterTutorialCar(car); });
    side->OnEnterSwitchPath.Add(*this, [this](SwitchPathTrigger& s) { EnterSwitchPath(s); });
  }
  if (front != nullptr) {
    // Barrier handlers take pointers because they are also called with the target of a weak
    // handle, which may be null.
    front->OnEnterBarrierTrigger.Add(*this,
                                     [this](BarrierPassTrigger& t) { EnterBarrierPass(&t); });
    front->OnExitBarrierTrigger.Add(*this,
                                    [this](BarrierPassTrigger& t) { ExitBarrierPass(&t, false); });
  }
  WirePassengers();
  for (TriggerModule* module : {front, side}) {
    if (module == nullptr) continue;
    module->OnCrashObstacle.Add(
        *this, [this](engine::Vector3 point) { _visualModule.PlayCrashPS(point); });
  }
  if (side != nullptr) {
    side->OnEnterGiftBox.Add(*this, [this](GiftBox& box) { EnterGiftBox(box); });
    side->OnExitGiftBox.Add(*this, [this] { ExitGiftBox(); });
    side->OnEnterStopTrigger.Add(*this, [this](float time) { Stop(time); });
    side->OnEnterPauseAutoMove.Add(*this,
                                   [this](PauseAutoMoveTrigger& t) { EnterPauseAutoMove(t); });
  }
  if (front != nullptr) {
    front->OnEnterPileOfCashTrigger.Add(*this,
                                        [this](PileOfCashTrigger& t) { EnterPileOfCash(&t); });
  }
  if (side != nullptr) side->OnEnterHummock.Add(*this, [this](Hummock& h) { EnterHummock(h); });
}

void PlayerController::WirePassengers() {
  InteractionWithNpsModule* passengers = PassengerModule();
  // Without the module no pick-up or drop event is subscribed to, so LastNPCPickupTrigger stays
  // empty and the drive-off and standstill steps for passengers do nothing.
  if (passengers == nullptr) return;
  if (TriggerModule* front = _frontTriggerModule.Get()) {
    front->OnEnterPickupNPCTrigger.Add(*this, [this](NPCPickupTrigger& t) { EnterNPCPickup(t); });
    front->OnExitPickupNPCTrigger.Add(*this, [this](NPCPickupTrigger& t) { ExitNPCPickup(t); });
    front->OnEnterDropNPCTrigger.Add(*this, [this](NPCDropTrigger& t) {
      // The module sits in an optional, so the handler fetches it at each call and keeps no
      // pointer to it.
      if (InteractionWithNpsModule* m = PassengerModule()) m->EnterNPCDrop(&t);
    });
    front->OnExitDropNPCTrigger.Add(*this, [this](NPCDropTrigger& t) {
      if (InteractionWithNpsModule* m = PassengerModule()) m->ExitNPCDrop(&t);
    });
  }
  // AskForPickup blocks the drive when a pick-up begins. Each of these three outcomes allows it
  // again, the first at the end of OnPickUpNpc; an outcome without that step would leave the truck
  // stuck.
  passengers->OnPickUpNpc.Add(*this, [this](int reward) { OnPickUpNpc(reward); });
  passengers->OnDenyPickUpNpc.Add(*this, [this] { AllowMove(); });
  passengers->OnDropNpc.Add(*this, [this] { AllowMove(); });
}

void PlayerController::OnMoveHandler(float speed) {
  // Fly-away trails end when the truck stands, or once it drives at _maxTrailSpeed or faster. With
  // the default of 5, a driven speed of 5 ends them and 3 leaves them on. A speed of 7 also leaves
  // them on while IsMove is false, so a flight does not cut off its own trails.
  if (speed == 0.0f || (speed >= _maxTrailSpeed && _moveModule.IsMove())) {
    _visualModule.StopDrawTrails();
  }
  _visualModule.RotateWheelsAnimation(speed);
}

void PlayerController::OnDriveOff() {
  CollectableCar* last = LastEnteredCar();
  // An ordinary car is not left here; it goes through ExitCollectableCar when the collect volume
  // reports its exit.
  if (last != nullptr && last->IsForbid()) LeaveCar(*last);
  InteractionWithNpsModule* passengers = PassengerModule();
  // The false marks a drive-off and not a true exit. The handle is kept, so OnStandstill can ask
  // for the same passenger again if the truck stops still within reach.
  if (passengers != nullptr && LastNPCPickupTrigger)
    passengers->ExitNPCPickup(LastNPCPickupTrigger.Get(), false);
  OnStartMove.Invoke();
}

void PlayerController::OnStandstill() {
  CollectableCar* last = LastEnteredCar();
  // Undoes the drive-off step: the forbidden car gets its highlight back and its ring starts
  // again.
  if (last != nullptr && last->IsForbid()) EnterCollectableCar(*last);
  if (NPCPickupTrigger* waiting = LastNPCPickupTrigger.Get()) AskForPickup(*waiting);
  OnStopMove.Invoke();
}

// ---- level ----

void PlayerController::Init(engine::Spline* spline, MechanicType mechanicType,
                            engine::Transform* levelTransform, int levelNumber,
                            bool showStackCounter) {
  // Without this, a timed stop begun on the last level could run out during the new one and allow
  // the drive too early.
  CancelStop();
  // The visual hangs under _pivot while the drive is set on the new spline. ReparentVisualRoutine
  // hands it back to _basePlayer after 0.1 seconds.
  if (engine::Transform* visual = _visual.Get()) visual->SetParent(_pivot.Get());
  _moveModule.Init(*this, spline);
  // A second Init must restart the wait. If it came 0.05 seconds after the first, the old routine
  // would move the visual back only 0.05 seconds later.
  StopRoutine(_reparentRoutine);
  _reparentRoutine = StartRoutine(ReparentVisualRoutine());
  _moneyModule.StartSetup(mechanicType);
  if (CarsStack* stack = _carsStack.Get()) {
    stack->SetMechanicType(mechanicType, showStackCounter);
    stack->SetDefaultCarsParent(levelTransform);
    stack->DestroyCars(showStackCounter);
  }
  if (TriggerModule* side = _sideTriggerModule.Get()) side->ResetModule();
  // EnterYardstick sets this flag and PathPosition then reports 1, so a stale flag would show the
  // new level as finished.
  _isInFinish = false;
  if (PlayerProgress* ring = _playerProgress.Get()) ring->ResetControls();
  // Zeroed after the stack is emptied, because the stack's handlers write this count too and would
  // otherwise have the last word.
  _carsTaken = 0;
  // Set last, so a stack that asks for the level number while it is being reset still gets the
  // previous one.
  _currentLevelNumber = levelNumber;
}

engine::Routine PlayerController::ReparentVisualRoutine() {
  co_await engine::WaitSeconds(0.1f);
  if (engine::Transform* visual = _visual.Get()) visual->SetParent(_basePlayer.Get());
}

void PlayerController::OnLoadLevel(bool showStackCounter) {
  CarsStack* stack = _carsStack.Get();
  if (stack == nullptr) return;
  // Ends the unlimited capacity that a video or a gift box gave. The counter is redrawn afterwards
  // so that it shows the limit again.
  stack->SetUnlimited(false);
  stack->UpdateCounter(showStackCounter);
}

void PlayerController::SetMaxSpeed(float newMaxSpeed) {
  _moveModule.SetMaxSpeed(newMaxSpeed);
  // The engine sound receives the plain speed on each move, so its top speed has to change
  // together with the drive's.
  moveSoundModule.SetMaxSpeed(newMaxSpeed);
}

void PlayerController::SetMaxCapacity(int newMaxCapacity, bool updateVisual) {
  if (CarsStack* stack = _carsStack.Get()) stack->SetMaxCapacity(newMaxCapacity, updateVisual);
}

void PlayerController::SetTowSpeed(float speed) {
  if (PlayerProgress* ring = _playerProgress.Get()) ring->SetFillSpeed(speed);
}

void PlayerController::DisallowMove() {
  CancelStop();
  _moveModule.DisallowMove();
}

void PlayerController::ForceStop() {
  CancelStop();
  _moveModule.ForceStop();
}

void PlayerController::FlyAway(std::function<void()> onEndFly) {
  CancelStop();
  _moveModule.FlyAway(std::move(onEndFly));
}

void PlayerController::GameOver(bool isWin) {
  DisallowMove();
  // A win only blocks the drive; OnLose is for losses alone.
  if (!isWin) OnLose.Invoke();
}

void PlayerController::SetNewPath(engine::Spline* spline) {
  _moveModule.SetSpline(spline, true);
  // Truck and towed cars must change spline together, or the stack would keep following the old
  // path.
  if (CarsStack* stack = _carsStack.Get()) stack->SetSpline(spline);
}

bool PlayerController::IsFillProgress() const {
  const PlayerProgress* ring = _playerProgress.Get();
  return ring != nullptr && ring->IsFill();
}

// ---- money ----

void PlayerController::AddGlobalMoneyCount(int count, bool isInvokeEvent, float duration,
                                           const std::string& reason) {
  _moneyModule.AddGlobalCount(count, reason);
  // Listeners get the new total and not the amount added, which is why the count goes in first.
  if (isInvokeEvent) OnAddGlobalMoney.Invoke(_moneyModule.GlobalCount(), duration);
}

void PlayerController::AddLocalMoneyCount(int count) { _moneyModule.AddCount(count, 0.0f); }

// ---- skins ----

void PlayerController::Save() {
  if (InteractionWithNpsModule* passengers = PassengerModule()) passengers->Save();
  _visualModule.Save();
}

void PlayerController::LoadSkin() {
  // Has to come before any skin is applied. ApplySkinSettings writes to the same parts, so a later
  // capture would record the skin's placement as the default.
  CaptureDefaultSettings();
  // Subscribed before the load, so that a skin set during LoadSkin already reaches the truck's
  // parts.
  _visualModule.OnSetSkin.Add(*this, [this](const PlayerSkin& skin) { ApplySkinSettings(skin); });
  _visualModule.LoadSkin();
}

void PlayerController::SetSkin(int skinId) { _visualModule.SetSkin(skinId); }

void PlayerController::UpdateSkin(int speedLevel, int capacityLevel, int offlineProfitLevel) {
  _visualModule.UpdateSkin(speedLevel, capacityLevel, offlineProfitLevel);
}

// One table serves both capture and apply, pairing each part with the two settings that hold its
// place. A part added here is handled by both; the transforms may be null, and are plain pointers
// meant for immediate use.
std::array<PlayerController::PlacedPart, 5> PlayerController::PlacedParts() const {
  using S = SkinSettings;
  return {
      {{TransformOf(_leftCollectTrigger.Get()), &S::leftCollectTriggerPosition,
        &S::leftCollectTriggerScale},
       {TransformOf(_rightCollectTrigger.Get()), &S::rightCollectTriggerPosition,
        &S::rightCollectTriggerScale},
       {TransformOf(_frontTriggerModule.Get()), &S::frontTriggerPosition, &S::frontTriggerScale},
       {TransformOf(_sideTriggerModule.Get()), &S::sideTriggerPosition, &S::sideTriggerScale},
       {backTrigger.Get(), &S::backTriggerPosition, &S::backTriggerScale}}};
}

void PlayerController::CaptureDefaultSettings() {
  SkinSettings& d = _defaultSettings;
  for (const PlacedPart& part : PlacedParts()) {
    if (part.transform == nullptr) continue;
    // The dot binds tighter than the member-pointer operator, so this reads part.position first
    // and then picks that field of d.
    d.*part.position = part.transform->localPosition();
    d.*part.scale = part.transform->localScale();
  }
  if (const engine::ConfigurableJoint* j = joint.Get()) d.jointAncor = j->anchor;
  if (const engine::BoxCollider* c = jointCollider.Get()) d.jointColliderCenter = c->center;
  if (const engine::Transform* p = popups.Get()) d.popupsPosition = p->localPosition();
  d.moveSound = moveSoundModule.CurrentMoveSound();
  d.stopMoveSound = moveSoundModule.CurrentStopMoveSound();
}

void PlayerController::ApplySkinSettings(const PlayerSkin& skin) {
  if (CarsStack* stack = _carsStack.Get()) stack->SetSettings(skin.StackSettings());
  // Resolved against the captured defaults and not the current placement, so changing from one
  // skin to another does not build on the first one's offsets.
  const SkinSettings s = skin.SkinSettings().Applied(_defaultSettings);
  for (const PlacedPart& part : PlacedParts())
    Place(part.transform, s.*part.position, s.*part.scale);
  // The sound target goes where the side trigger goes.
  Place(soundTargetTrigger.Get(), s.sideTriggerPosition, s.sideTriggerScale);
  if (engine::ConfigurableJoint* j = joint.Get()) j->anchor = s.jointAncor;
  if (engine::BoxCollider* c = jointCollider.Get()) c->center = s.jointColliderCenter;
  if (engine::Transform* p = popups.Get()) p->SetLocalPosition(s.popupsPosition);
  moveSoundModule.SetSounds(s.moveSound, s.stopMoveSound);
  // Raised last, so listeners see every part, the joint and the sounds already changed.
  OnChangeSkin.Invoke();
}

}  // namespace towline
