/*
 * Turns the component's settings into one tween and forwards playback calls to it. Start, Play and
 * Restart build on first use, guarded by `built_`; the other controls act on whatever handle is
 * held. Killing leaves `built_` set, so only a Recreate call makes a new tween.
 */
#include "engine/tween/TweenAnimation.h"

namespace engine {

void TweenAnimation::Start() {
  if (!built_) RecreateTween();
}

void TweenAnimation::OnDestroy() { tween_.Kill(); }

Tween TweenAnimation::Build(Transform& t) {
  switch (animationType) {
    case TweenAnimationType::Move:
      return DOMove(t, endValueV3, duration);
    case TweenAnimationType::LocalMove:
      return DOLocalMove(t, endValueV3, duration);
    case TweenAnimationType::Rotate:
      return DORotate(t, endValueV3, duration, rotateMode);
    case TweenAnimationType::LocalRotate:
      return DOLocalRotate(t, endValueV3, duration, rotateMode);
    case TweenAnimationType::Scale:
      return DOScale(t, endValueV3, duration);
    case TweenAnimationType::None:
      break;
  }
  return {};
}

void TweenAnimation::RecreateTween() {
  tween_.Kill();
  // Set before the target check, so a dead target leaves an empty handle that Play won't try to
  // rebuild.
  built_ = true;
  Transform* t = targetTransform ? targetTransform.Get() : &transform();
  if (!IsAlive() || t == nullptr || !t->IsAlive()) {
    tween_ = {};
    return;
  }
  tween_ = Build(*t);
  Ref<TweenAnimation> self(this);
  tween_.SetDelay(delay)
      .SetEase(ease)
      .SetLoops(loops, loopType)
      .SetRelative(isRelative)
      .SetSpeedBased(isSpeedBased)
      .SetAutoKill(autoKill)
      .SetUpdate(updateType)
      .SetPaused(!autoPlay)
      .OnComplete([self] {
        // The target transform may belong to another object, so the component is checked before
        // its event is raised.
        if (self.IsAlive()) self->OnComplete.Invoke();
      });
}

void TweenAnimation::RecreateTweenAndPlay() {
  RecreateTween();
  tween_.Play();
}

void TweenAnimation::Play() {
  if (!built_) RecreateTween();
  tween_.Play();
}

void TweenAnimation::Pause() { tween_.Pause(); }
void TweenAnimation::Restart() {
  if (!built_) RecreateTween();
  tween_.Restart();
}
void TweenAnimation::Rewind() { tween_.Rewind(); }
void TweenAnimation::Complete() { tween_.Complete(); }
void TweenAnimation::Kill() { tween_.Kill(); }

}  // namespace engine
