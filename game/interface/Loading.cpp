/*
 * Plays the overlay's two clips and reports the end of the way in through a tween sequence bound
 * to the overlay.
 */
#include "game/interface/Loading.h"

#include <utility>

#include "engine/tween/Tween.h"
#include "game/foundation/Extansions.h"

namespace towline {

void Loading::PlayLoadingIn(std::function<void()> onEndAnim) {
  Extansions::SafePlay(_selfAnimation, _nameInAnimation);
  engine::TweenManager::Of(Ctx())
      .MakeSequence()
      .AppendInterval(_loadingTime)
      .AppendCallback([onEndAnim = std::move(onEndAnim)] {
        // Callers may pass no callback; calling an empty `std::function` would throw.
        if (onEndAnim) onEndAnim();
      })
      .SetTarget(*this);
}

void Loading::PlayLoadingOut() { Extansions::SafePlay(_selfAnimation, _nameOutAnimation); }

}  // namespace towline
