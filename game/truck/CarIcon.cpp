/*
 * Chooses which parts of the icon show from two flags, with the rewarded case winning over the
 * forbidden one.
 */
#include "game/truck/CarIcon.h"

#include <string>

#include "game/truck/ObjectSwitch.h"

namespace towline {

void CarIcon::Init(bool isForbid, bool isRV, int price) {
  if (engine::TextMesh* text = _tmpPrice.Get()) {
    text->text = isForbid ? std::string() : std::to_string(price);
    text->gameObject().SetActive(!isForbid && !isRV);
  }
  if (engine::TextMesh* text = _rvPrice.Get()) text->text = std::to_string(price);
  SetActiveIfSet(_rvIcon, isRV);
  // With both flags set, the rewarded icon shows, this one stays hidden and the plain price is
  // blank.
  SetActiveIfSet(_forbidIcon, isForbid && !isRV);
}

void CarIcon::SetActiveRvUnlimitedButton(bool isActive) {
  SetActiveIfSet(_rvUnlitmitedButton, isActive);
}

void CarIcon::Deactivate() { gameObject().SetActive(false); }

}  // namespace towline
