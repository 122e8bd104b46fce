/*
 * Passes the truck's visual events on to the current skin and to a list of that skin's wheel
 * controllers. Every skin change runs through SetSkin, LoadSkin included, which rebuilds the wheel
 * list and applies the levels last given to UpdateSkin. Init keeps the base transform so that the
 * wheels of later skins receive it too. Null wheels in the list are skipped throughout.
 */
#include "game/truck/VisualModule.h"

#include "engine/data/KeyValueStore.h"
#include "game/foundation/Extansions.h"
#include "game/foundation/RunEvents.h"
#include "game/foundation/Statics.h"
#include "game/interface/TextFormat.h"

namespace towline {

// A plain object has no context of its own, so it borrows one from the first reference that is
// set: the parents, the base, then the stack. RunningContext is the last resort, and callers still
// check the result for null.
engine::Context* VisualModule::Ctx() const {
  for (const engine::Transform* t :
       {BodySkinParent.Get(), WheelsSkinParent.Get(), _basePlayer.Get()}) {
    if (t != nullptr) return &t->Ctx();
  }
  if (const CarsStack* stack = _carsStack.Get()) return &stack->Ctx();
  return RunningContext("VisualModule");
}

// Works on a local skin, so the one in use is untouched. Without a catalogue the result is an
// empty PlayerSkin with the levels applied.
PlayerSkin VisualModule::DefaultSkin() const {
  PlayerSkin skin = PlayerSkins ? PlayerSkins->SkinDefault() : PlayerSkin{};
  skin.UpdateSkin(_currentSpeedLevel, _currentCapacityLevel, _currentOfflineProfitLevel);
  return skin;
}

// Before any skin is set the wheel list is empty and this just stores the base; SetWheels calls it
// again once there are wheels.
void VisualModule::Init(engine::Transform* basePlayer) {
  _basePlayer = basePlayer;
  for (const auto& wheel : _wheels) {
    if (wheel) wheel->Init(basePlayer);
  }
}

// The list is cleared first so that a skin without wheels leaves it empty instead of holding the
// previous skin's.
void VisualModule::SetWheels() {
  _wheels.clear();
  if (const SkinWheels* wheels = _currentSkin.Wheels()) _wheels = wheels->WheelControllers();
  Init(_basePlayer.Get());
}

// A car seated on the old body would be destroyed with it.
void VisualModule::KeepRidingCars() {
  CarsStack* stack = _carsStack.Get();
  const SkinBody* body = _currentSkin.Body();
  if (stack == nullptr || body == nullptr) return;
  for (const auto& car : stack->CollectedCars()) {
    // Cars parented elsewhere are not at risk and keep their parent.
    if (car && car->transform().IsChildOf(body->transform())) {
      car->transform().SetParent(stack->_defaultCarsParent.Get(), true);
    }
  }
}

// The order matters: KeepRidingCars needs the old body, so it comes before DestroySkin, and
// SetWheels needs the new instances, so it follows Init.
void VisualModule::SetSkin(int id) {
  KeepRidingCars();
  _currentSkin.DestroySkin();
  _currentSkin = PlayerSkins ? PlayerSkins->GetSkin(id) : PlayerSkin{};
  _currentSkin.Init(BodySkinParent.Get(), WheelsSkinParent.Get());
  SetWheels();
  _currentSkin.UpdateSkin(_currentSpeedLevel, _currentCapacityLevel, _currentOfflineProfitLevel);
  if (engine::Context* context = Ctx()) {
    // The id is read back from the skin and not taken from the argument, so an id the catalogue
    // lacks is not stored.
    context->Get<engine::KeyValueStore>().SetInt(kSkinIdKey, _currentSkin.ID());
    RunEvents::Report(
        *context, "skin",
        {{"id", _currentSkin.ID()}, {"carrier", _currentSkin.StackSettings().canTakeOnCar}});
  }
  // Listeners get a local copy, so one that changes the skin during the event does not alter what
  // the others are reading.
  const PlayerSkin copy = _currentSkin.Clone();
  OnSetSkin.Invoke(copy);
}

// With no stored id, or no context to read it from, id 0 is used.
void VisualModule::LoadSkin() {
  engine::Context* context = Ctx();
  SetSkin(context != nullptr ? context->Get<engine::KeyValueStore>().GetInt(kSkinIdKey, 0) : 0);
}

void VisualModule::Save() {
  if (engine::Context* context = Ctx()) {
    context->Get<engine::KeyValueStore>().SetInt(kSkinIdKey, _currentSkin.ID());
  }
}

// The levels are kept as well as applied, because SetSkin and DefaultSkin give them to skins made
// later.
void VisualModule::UpdateSkin(int speedLevel, int capacityLevel, int offlineProfitLevel) {
  _currentSkin.UpdateSkin(speedLevel, capacityLevel, offlineProfitLevel);
  _currentSpeedLevel = speedLevel;
  _currentCapacityLevel = capacityLevel;
  _currentOfflineProfitLevel = offlineProfitLevel;
}

// ---- movement effects ----

void VisualModule::StartMoveAnimation() {
  _currentSkin.PlayMovePS();
  DrawTrails();
}

// Trails are drawn on stopping as well as on starting; ending them takes a separate call to
// StopDrawTrails.
void VisualModule::StopMoveAnimation() {
  _currentSkin.StopMovePS();
  _currentSkin.PlayStopPS();
  DrawTrails();
}

void VisualModule::DrawTrails() {
  for (const auto& wheel : _wheels) {
    if (wheel) wheel->DrawTrail();
  }
}

void VisualModule::StopDrawTrails() {
  for (const auto& wheel : _wheels) {
    if (wheel) wheel->StopDrawTrail();
  }
}

void VisualModule::SetActiveSuperSpeedPS(bool isActive) {
  if (isActive) {
    _currentSkin.PlaySuperSpeedPS();
  } else {
    _currentSkin.StopSuperSpeedPS();
  }
}

void VisualModule::RotateWheelsAnimation(float speed) {
  for (const auto& wheel : _wheels) {
    if (wheel) wheel->RotateAnimation(speed);
  }
}

void VisualModule::AddCarPS() { _currentSkin.PlayAddCarPS(); }
void VisualModule::PlayUpgradeSpeedPS() { _currentSkin.PlayUpgradeSpeedPS(); }
void VisualModule::PlayUpgradeCapacityPS() { _currentSkin.PlayUpgradeCapacityPS(); }

// Takes x and z from the hit but keeps the effect's own height: an effect at height 1.5 and a hit
// at (4, 0, 9) give (4, 1.5, 9).
void VisualModule::PlayCrashPS(const engine::Vector3& position) {
  engine::ParticleSystem* crash = _crashPS.Get();
  if (crash == nullptr) return;
  engine::Transform& at = crash->transform();
  at.SetPosition({position.x, at.position().y, position.z});
  crash->Play();
}

void VisualModule::PlayBonusMoneyAnim(int moneyAmount) {
  Extansions::SafePlay(BonusMoneyAnim);
  // A missing text skips just the label; the animation has been dealt with by then.
  if (engine::TextMesh* text = BonusMoneyText.Get()) {
    text->text = FormatText(BonusMoneyTextFormat, moneyAmount);
  }
}

}  // namespace towline
