/*
 * Ties a start screen's visibility to the loading overlay and fills the money and time texts,
 * skipping any reference that is unset.
 */
#include "game/interface/StartScreen.h"

#include "game/foundation/Extansions.h"

namespace towline {

void StartScreen::SetActive(bool isActive) {
  BaseScreen::SetActive(isActive);
  if (isActive) PlayLoadingOut();
}

void StartScreen::PlayLoadingOut() {
  if (Loading* loading = _loading.Get()) loading->PlayLoadingOut();
}

void StartScreen::Start_ClickHandler() {
  // Handlers run before the hide, so a handler that shows this screen again is overridden by the
  // next line.
  OnStartClick.Invoke();
  SetActive(false);
}

void CoreStartScreen::SetMoneyCount(int count) {
  if (engine::Text* text = _txtMoneyCount.Get()) text->text = Extansions::ToShortNumberName(count);
}

void BaseBonusStartScreen::SetTime(int seconds) {
  if (engine::Text* text = _txtTime.Get()) {
    text->text = Extansions::ToMinutsAndSecondsFormat(seconds);
  }
}

}  // namespace towline
