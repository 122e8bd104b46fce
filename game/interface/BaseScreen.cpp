#include "game/interface/BaseScreen.h"

namespace towline {

void BaseScreen::SetActive(bool isActive) { gameObject().SetActive(isActive); }

}  // namespace towline
