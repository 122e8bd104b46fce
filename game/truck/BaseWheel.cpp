/*
 * Builds one looping tween per wheel and steers it by time scale alone, so speed changes never
 * rebuild it.
 */
#include "game/truck/BaseWheel.h"

#include "engine/tween/TweenShortcuts.h"

namespace towline {

void BaseWheel::Init() {
  _rotateTweener.Kill();
  engine::Transform* visual = _visual.Get();
  if (visual == nullptr) return;
  _rotateTweener =
      engine::DOLocalRotate(*visual, axis, _rotateSpeedCoef, engine::RotateMode::LocalAxisAdd)
          .SetSpeedBased()
          .SetEase(engine::Ease::Linear)
          .SetLoops(-1, engine::LoopType::Incremental)
          .SetTimeScale(0.0f);
}

void BaseWheel::RotateAnimation(float speed) {
  // The speed multiplies the base rate: 90 degrees per second at speed 2 gives 180. Without a spin
  // the call does nothing.
  if (_rotateTweener.IsActive()) _rotateTweener.SetTimeScaleNow(speed);
}

}  // namespace towline
