// Registers the interface components with the data module's registry.
#pragma once

namespace engine {

class ComponentRegistry;

// Canvas, RectTransform, CanvasGroup, Image, Text, WorldText, Button,
// ScrollRect.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine
