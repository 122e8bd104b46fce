/*
 * Checks the object's own flag, not its parents', and reports after the switch, so repeated calls
 * leave no trace in the run's events.
 */
#include "game/interface/BaseScreen.h"

#include "game/foundation/RunEvents.h"

namespace towline {

void BaseScreen::SetActive(bool isActive) { SetShown(gameObject(), isActive); }

void BaseScreen::SetShown(engine::GameObject& object, bool shown) {
  if (object.activeSelf() == shown) return;
  object.SetActive(shown);
  RunEvents::Report(object.Ctx(), "screen", {{"name", object.name()}, {"shown", shown}});
}

}  // namespace towline
