#include "game/truck/CarIcon.h"

#include <string>

namespace towline {
namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void CarIcon::Init(bool isForbid, bool isRV, int price) {
  if (engine::TextMesh* text = _tmpPrice.Get()) {
    text->text = isForbid ? std::string() : std::to_string(price);
    text->gameObject().SetActive(!isForbid && !isRV);
  }
  if (engine::TextMesh* text = _rvPrice.Get()) text->text = std::to_string(price);
  Show(_rvIcon, isRV);
  Show(_forbidIcon, isForbid && !isRV);
}

void CarIcon::SetActiveRvUnlimitedButton(bool isActive) { Show(_rvUnlitmitedButton, isActive); }

void CarIcon::Deactivate() { gameObject().SetActive(false); }

}  // namespace towline
