/*
 * Runs the click list on a pointer click if the button is interactable; Press itself makes no such
 * check.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Canvas.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::Interactable(gameObject());
}

void Button::Press() { onClick.Invoke(Ctx()); }

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) Press();
}

}  // namespace engine
