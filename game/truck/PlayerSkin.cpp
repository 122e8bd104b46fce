/*
 * Creates a skin's body and wheels from prefabs, applies upgrade levels to the body and passes
 * effect calls on to the body's particle module; it also looks skins up by id. Init has to run
 * before levels or effects can reach a body. Lookups return copies, so new levels set on a
 * returned skin do not change the catalogue entry.
 */
#include "game/truck/PlayerSkin.h"

#include "game/foundation/Statics.h"
#include "game/interface/TextFormat.h"

namespace towline {

towline::StackSettings PlayerSkin::StackSettings() const {
  const SkinBody* body = _body.Get();
  return body != nullptr ? body->StackSettings() : towline::StackSettings{};
}

void PlayerSkin::Init(engine::Transform* bodyParent, engine::Transform* wheelsParent) {
  // Each part is made only while its reference is empty, so a repeated Init keeps the instances
  // already there.
  if (!_body) _body = engine::Instantiate<SkinBody>(BodyPrefab, bodyParent);
  if (!_wheels) _wheels = engine::Instantiate<SkinWheels>(WheelsPrefab, wheelsParent);
}

void PlayerSkin::UpdateSkin(int speedLevel, int capacityLevel, int offlineProfitLevel) {
  if (SkinBody* body = _body.Get()) {
    body->UpgradeSpeedHandler(speedLevel);
    body->UpgradeCapacityHandler(capacityLevel);
    body->UpgradeOfflineProfitHandler(offlineProfitLevel);
  } else {
    WriteLog(engine::LogLevel::Error, FormatText(kNoBodyError, _id));
  }
  // The levels are kept and the event is raised even without a body, so UpdateSkin() can apply
  // them after Init.
  _speedLevel = speedLevel;
  _capacityLevel = capacityLevel;
  _offlineProfitLevel = offlineProfitLevel;
  OnUpdateSkin.Invoke();
}

void PlayerSkin::UpdateSkin() { UpdateSkin(_speedLevel, _capacityLevel, _offlineProfitLevel); }

void PlayerSkin::DestroySkin() {
  if (SkinBody* body = _body.Get()) body->Ctx().Destroy(body->gameObject());
  if (SkinWheels* wheels = _wheels.Get()) wheels->Ctx().Destroy(wheels->gameObject());
}

void PlayerSkin::Forward(void (PlayerParticlesModule::*effect)() const) const {
  // The member pointer selects the effect, so one body check serves every effect call; without a
  // body nothing plays.
  if (const SkinBody* body = _body.Get()) (body->particlesModule.*effect)();
}

void PlayerSkin::PlayMovePS() const { Forward(&PlayerParticlesModule::PlayMovePS); }
void PlayerSkin::StopMovePS() const { Forward(&PlayerParticlesModule::StopMovePS); }
void PlayerSkin::PlayStopPS() const { Forward(&PlayerParticlesModule::PlayStopPS); }
void PlayerSkin::PlayAddCarPS() const { Forward(&PlayerParticlesModule::PlayAddCarPS); }
void PlayerSkin::PlaySuperSpeedPS() const { Forward(&PlayerParticlesModule::PlaySuperSpeedPS); }
void PlayerSkin::StopSuperSpeedPS() const { Forward(&PlayerParticlesModule::StopSuperSpeedPS); }
void PlayerSkin::PlayUpgradeSpeedPS() const { Forward(&PlayerParticlesModule::PlayUpgradeSpeedPS); }
void PlayerSkin::PlayUpgradeCapacityPS() const {
  Forward(&PlayerParticlesModule::PlayUpgradeCapacityPS);
}

// ---- catalogue ----

PlayerSkin PlayerSkinsSO::GetSkin(int id) const {
  for (const PlayerSkin& skin : Skins) {
    if (skin.ID() == id) return skin.Clone();
  }
  return DefaultSkin.Clone();
}

// GetSkin falls back to the default skin, so its result alone does not show whether the id was
// found; this searches Skins only.
bool PlayerSkinsSO::SkinExists(int id) const {
  for (const PlayerSkin& skin : Skins) {
    if (skin.ID() == id) return true;
  }
  return false;
}

}  // namespace towline
