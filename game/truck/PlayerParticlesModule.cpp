/*
 * Hands each particle system to a shared play or stop helper; the move and super-speed effects can
 * be stopped here, the others are only started.
 */
#include "game/truck/PlayerParticlesModule.h"

#include "game/foundation/Extansions.h"

namespace towline {

void PlayerParticlesModule::PlayMovePS() const { Extansions::SafePlay(movePS); }
void PlayerParticlesModule::StopMovePS() const { Extansions::SafeStop(movePS); }
void PlayerParticlesModule::PlayStopPS() const { Extansions::SafePlay(stopPS); }
void PlayerParticlesModule::PlayAddCarPS() const { Extansions::SafePlay(addCarPS); }
void PlayerParticlesModule::PlaySuperSpeedPS() const { Extansions::SafePlay(superSpeedPS); }
// Super speed has its own system, so stopping it leaves the move effect as it is.
void PlayerParticlesModule::StopSuperSpeedPS() const { Extansions::SafeStop(superSpeedPS); }
void PlayerParticlesModule::PlayUpgradeSpeedPS() const { Extansions::SafePlay(upgradeSpeedPS); }
void PlayerParticlesModule::PlayUpgradeCapacityPS() const {
  Extansions::SafePlay(upgradeCapacityPS);
}

}  // namespace towline
