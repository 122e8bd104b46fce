// Particle systems keep their play, stop and emission state; a window draws
// them later. No particles are simulated.
//
// Choices:
//  - `Play` on an object inactive in the hierarchy does nothing; a system with
//    `playOnAwake` starts each time its object becomes active.
//  - Playing runs for `duration` seconds of scaled time, then a non-looping
//    system stops by itself; a looping one plays until `Stop`. Time only runs
//    while the object is active; deactivating the object stops the system.
//  - Each start emits one burst of `burstCount` particles (counted in
//    `particleCount`, which is cleared by `Stop` and `Clear`); emission off
//    starts no burst but keeps the system playing.
//  - `Play` and `Stop` reach the systems on child objects too unless told not
//    to; playing a system that already plays changes nothing.
#pragma once

#include <vector>

#include "engine/core/Context.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  using Component::Component;

  template <class V>
  void Visit(V& v) {
    Component::Visit(v);
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("emissionEnabled", emissionEnabled_);
    v.Field("burstCount", burstCount);
  }

  // Seconds one cycle lasts.
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  // Particles emitted at each start.
  int burstCount = 0;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Clear(bool withChildren = true);
  bool isPlaying() const { return playing_; }
  // Playing with emission on.
  bool isEmitting() const { return playing_ && emissionEnabled_; }
  bool emissionEnabled() const { return emissionEnabled_; }
  void SetEmissionEnabled(bool on) { emissionEnabled_ = on; }
  // Seconds since the system last started.
  float time() const { return time_; }
  int particleCount() const { return particles_; }
  // How many times the system has started.
  int playCount() const { return plays_; }

  // Advances a playing system (the particle service calls it each frame).
  void Advance(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<ParticleSystem*> Targets(bool withChildren);
  void PlaySelf();
  void StopSelf();

  bool emissionEnabled_ = true;
  bool playing_ = false;
  float time_ = 0.0f;
  int particles_ = 0;
  int plays_ = 0;
};

// Steps playing systems once a frame with the animation phase.
class ParticleSystems : public Service {
 public:
  explicit ParticleSystems(Context& context);
  ~ParticleSystems() override;

  void Track(ParticleSystem& system);
  std::size_t PlayingCount() const { return playing_.size(); }

 private:
  void Step();

  Context& context_;
  int hook_ = 0;
  std::vector<Ref<ParticleSystem>> playing_;
};

}  // namespace engine
