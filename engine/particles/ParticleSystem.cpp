/*
 * Keeps playback as a flag, a clock and a particle count. PlaySelf starts a system and hands it to
 * the ParticleSystems service, whose Step advances the tracked systems each frame and then drops
 * the dead or stopped ones. StopSelf only resets the state, so PlayingCount may include a stopped
 * system until the next Step.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>

namespace engine {

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  if (!withChildren) {
    return {this};
  }
  return gameObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* s : Targets(withChildren)) {
    s->PlaySelf();
  }
}

void ParticleSystem::Stop(bool withChildren) {
  for (ParticleSystem* s : Targets(withChildren)) {
    s->StopSelf();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* s : Targets(withChildren)) {
    s->particles_ = 0;
  }
}

void ParticleSystem::PlaySelf() {
  if (playing_ || !IsAlive() || !gameObject().activeInHierarchy()) {
    return;
  }
  playing_ = true;
  time_ = 0.0f;
  ++plays_;
  if (emissionEnabled_) {
    // A negative burstCount adds nothing.
    particles_ += std::max(0, burstCount);
  }
  Ctx().Get<ParticleSystems>().Track(*this);
}

void ParticleSystem::StopSelf() {
  playing_ = false;
  time_ = 0.0f;
  particles_ = 0;
}

void ParticleSystem::Advance(float deltaTime) {
  if (!playing_) {
    return;
  }
  time_ += deltaTime;
  // With duration 5, a step from 4.9 by 0.2 reaches 5.1, ends playback and is clamped to 5.
  if (!looping && time_ >= duration) {
    playing_ = false;
    time_ = duration;
    particles_ = 0;
  }
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) {
    PlaySelf();
  }
}

void ParticleSystem::OnDisable() { StopSelf(); }

ParticleSystems::ParticleSystems(Context& context) : context_(context) {
  hook_ = context_.AddHook(Phase::Animation, [this] { Step(); });
}

ParticleSystems::~ParticleSystems() { context_.RemoveHook(hook_); }

void ParticleSystems::Track(ParticleSystem& system) {
  for (const auto& r : playing_) {
    // A system stopped and restarted between steps is still listed; a second entry would advance
    // it twice per frame.
    if (r == &system) return;
  }
  playing_.emplace_back(system);
}

void ParticleSystems::Step() {
  const float dt = context_.time().deltaTime();
  const auto snapshot = playing_;
  for (const auto& r : snapshot) {
    if (ParticleSystem* s = r.Get(); s != nullptr && s->IsAlive()) {
      s->Advance(dt);
    }
  }
  // IsAlive is tested first, so a dead reference is never dereferenced.
  std::erase_if(playing_,
                [](const Ref<ParticleSystem>& r) { return !r.IsAlive() || !r->isPlaying(); });
}

}  // namespace engine
