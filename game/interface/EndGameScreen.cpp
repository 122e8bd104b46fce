/*
 * Guards the confirm with one flag and delays the switching of the confirm objects through a
 * routine. Showing clears the flag, and `TakeConfirm` sets it.
 */
#include "game/interface/EndGameScreen.h"

namespace towline {

void EndGameScreen::SetActive(bool isActive) {
  // Shown first, because the delayed switch is skipped while the object is inactive in the
  // hierarchy.
  BaseScreen::SetActive(isActive);
  if (!isActive) return;
  isConfirm = false;
  SwitchConfirmObjectsLater(true);
}

void EndGameScreen::Confirm() {
  if (!TakeConfirm()) return;
  SwitchConfirmObjectsLater(false);
}

// The flag is set before the callback, so a confirm made from inside it is refused. Also returns
// false when the callback destroyed the screen, which tells the caller to touch no members.
bool EndGameScreen::TakeConfirm() {
  if (isConfirm) return false;
  isConfirm = true;
  engine::Ref<EndGameScreen> self(this);
  OnConfirm.Invoke();
  return self.IsAlive();
}

void EndGameScreen::SwitchConfirmObjectsLater(bool on) {
  if (!gameObject().activeInHierarchy()) return;
  StartRoutine(SwitchConfirmObjects(on));
}

engine::Routine EndGameScreen::SwitchConfirmObjects(bool on) {
  co_await engine::WaitSeconds(DisableOnConfirmObjectsDelay);
  for (const engine::Ref<engine::GameObject>& object : DisableOnConfirmObjects) {
    if (engine::GameObject* live = object.Get()) live->SetActive(on);
  }
}

}  // namespace towline
