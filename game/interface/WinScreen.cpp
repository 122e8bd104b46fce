#include "game/interface/WinScreen.h"

#include <string>

#include "game/foundation/Extansions.h"

namespace towline {

void WinScreen::SetMoneyCount(int globalCount, int count) {
  _startCount = globalCount - count;
  _globalCount = globalCount;
  _localCount = count;
  if (engine::Text* text = _txtFinishMoneyCount.Get()) {
    text->text = Extansions::ToShortNumberName(globalCount);
  }
}

void WinScreen::Confirm() {
  if (!TakeConfirm()) return;
  SwitchConfirmObjectsLater(false);
  engine::Ref<WinScreen> self(this);
  OnGainMoney.Invoke(0);
  if (self.IsAlive()) confirmSound.PlayOnce();
}

void WinScreen::OnDestroy() { _soundModule.Stop(); }

void CoreWinScreen::SetLevelNumber(int levelNumber) {
  if (engine::Text* current = _txtCurrentLevel.Get()) current->text = std::to_string(levelNumber);
  if (engine::Text* next = _txtNextLevel.Get()) next->text = std::to_string(levelNumber + 1);
}

}  // namespace towline
