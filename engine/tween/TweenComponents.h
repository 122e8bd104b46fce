// Registers the tween components with the data module's registry.
#pragma once

namespace engine {

class ComponentRegistry;

// TweenPath, TweenAnimation.
void RegisterTweenComponents(ComponentRegistry& registry);

}  // namespace engine
