/*
 * Guards calls on animations, particle systems, animators and tweens, so callers can pass a
 * reference that may be empty; each function tests its argument and then forwards a single call.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "game/foundation/Extansions.h"

namespace towline {
void Extansions::SafePlay(const engine::Ref<engine::Animation>& animation,
                          std::string_view animationName) {
  if (!animation) {
    // WriteLog is used because an empty reference offers no context whose log could be reached.
    WriteLog(engine::LogLevel::Error, "animation == null");
    return;
  }
  animation->Play(animationName);
}

void Extansions::SafePlay(const engine::Ref<engine::Animation>& animation) {
  // Unlike the overload with a name, this one stays silent when the reference is empty.
  if (animation) animation->Play();
}

void Extansions::SafeStop(const engine::Ref<engine::Animation>& animation) {
  if (animation) animation->Stop();
}

void Extansions::SafeStop(const engine::Ref<engine::Animation>& animation,
                          std::string_view animationName) {
  if (animation) animation->Stop(animationName);
}

void Extansions::SafePlay(const engine::Ref<engine::ParticleSystem>& particles) {
  if (particles) particles->Play();
}

void Extansions::SafeStop(const engine::Ref<engine::ParticleSystem>& particles) {
  if (particles) particles->Stop();
}

void Extansions::SafeAnimatorTrigger(const engine::Ref<engine::Animator>& animator,
                                     std::string_view triggerParameter) {
  if (animator) animator->SetTrigger(triggerParameter);
}

void Extansions::SafeKill(engine::TweenRef tween) {
  // The false argument is what keeps the kill from completing the tween.
  if (tween.IsValid()) tween.Kill(false);
}

}  // namespace towline
