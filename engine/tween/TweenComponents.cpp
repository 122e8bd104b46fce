/*
 * Enters TweenPath and TweenAnimation in the given registry, each under a string equal to its
 * class name.
 */
#include "engine/tween/TweenComponents.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/TweenAnimation.h"

namespace engine {

void RegisterTweenComponents(ComponentRegistry& registry) {
  registry.Register<TweenPath>("TweenPath");
  registry.Register<TweenAnimation>("TweenAnimation");
}

}  // namespace engine
