/*
 * Plays clips on request and can call back when a clip should have ended. That moment is computed
 * from the clip's length, not read from the animation, so stopping the clip early does not bring
 * the callback forward.
 */
#include "game/foundation/AnimationHelpers.h"

#include "engine/tween/TweenManager.h"
#include "game/foundation/Extansions.h"

namespace towline {

void AnimationActivator::PlayAnimation() {
  if (animationName.empty()) {
    Extansions::SafePlay(animation);
  } else {
    Extansions::SafePlay(animation, animationName);
  }
}

void AnimationActivator::PlayAnimation(std::function<void()> onEndAnim,
                                       const engine::Object* owner) {
  PlayAnimation();
  float length = 0.0f;
  if (animation) {
    // Without an animation or a default clip the length stays 0, so the callback is still
    // scheduled, with no delay.
    length = animationName.empty() ? (animation->clip ? animation->clip->length : 0.0f)
                                   : animation->GetClipLength(animationName);
  }
  engine::Sequence sequence = engine::TweenManager::Of(Ctx()).MakeSequence();
  sequence.AppendCallback(
      [onEndAnim = std::move(onEndAnim), token = engine::detail::TokenOf(owner)] {
        if (onEndAnim && token.Alive()) onEndAnim();
      });
  sequence.SetDelay(length);
  // The rule that nothing fires after this component is destroyed rests on this target.
  sequence.SetTarget(*this);
}

void AnimatedButton::Click() { Extansions::SafePlay(ButtonAnimation); }

void AnimationConfigurater::StartDefaultAnim() {
  // Play is called directly, not through SafePlay, so this test must come first.
  if (!objectAnimation) {
    Ctx().log().Error("AnimationConfigurater:: " + name() + " has no animation");
    return;
  }
  objectAnimation->Play();
}

void AnimationConfigurater::StartCustomAnim(const std::string& _name) {
  if (!objectAnimation) {
    Ctx().log().Error("AnimationConfigurater:: " + name() + " has no animation");
    return;
  }
  objectAnimation->Play(_name);
}

}  // namespace towline
