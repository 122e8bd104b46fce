// The particle effects of one truck skin body. Every operation skips a
// system that is not set.
#pragma once

#include "engine/particles/ParticleSystem.h"

namespace towline {

// Groups the particle systems behind argument-free play and stop calls. PlayerSkin picks an effect
// through a pointer to a const member function returning void, so a method with another signature
// would not fit its Forward.
class PlayerParticlesModule {
 public:
  void PlayMovePS() const;
  void StopMovePS() const;
  void PlayStopPS() const;
  void PlayAddCarPS() const;
  void PlaySuperSpeedPS() const;
  void StopSuperSpeedPS() const;
  void PlayUpgradeSpeedPS() const;
  void PlayUpgradeCapacityPS() const;

  template <class V>
  void Visit(V& v) {
    // The visitor reaches only the fields listed here, so a new system needs its own entry.
    v.Field("movePS", movePS);
    v.Field("stopPS", stopPS);
    v.Field("addCarPS", addCarPS);
    v.Field("superSpeedPS", superSpeedPS);
    v.Field("upgradeSpeedPS", upgradeSpeedPS);
    v.Field("upgradeCapacityPS", upgradeCapacityPS);
  }

  engine::Ref<engine::ParticleSystem> movePS;
  engine::Ref<engine::ParticleSystem> stopPS;
  engine::Ref<engine::ParticleSystem> addCarPS;
  engine::Ref<engine::ParticleSystem> superSpeedPS;
  engine::Ref<engine::ParticleSystem> upgradeSpeedPS;
  engine::Ref<engine::ParticleSystem> upgradeCapacityPS;
};

}  // namespace towline
