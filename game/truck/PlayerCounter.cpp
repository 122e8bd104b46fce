/*
 * Puts text into a mesh and, when asked, starts a text animation after it. PlayerMoneyCounter and
 * DamageCoast turn an integer into a string and pass it to the virtual SetText, so both take the
 * same path.
 */
#include "game/truck/PlayerCounter.h"

#include <algorithm>

#include "game/foundation/Extansions.h"

namespace towline {

void PlayerCounter::WriteText(const std::string& text) {
  if (engine::TextMesh* mesh = _tmpMoneyCount.Get()) mesh->text = text;
}

void PlayerCounter::SetText(const std::string& text, bool playAnim) {
  WriteText(text);
  if (playAnim) Extansions::SafePlay(_textAnimation);
}

void PlayerCounter::SetTextWithNameAnim(const std::string& text, std::string_view animName,
                                        bool playAnim) {
  WriteText(text);
  if (playAnim) Extansions::SafePlay(_textAnimation, animName);
}

void PlayerCounter::SetActive(bool isActive) { gameObject().SetActive(isActive); }

float GreatestHeight(const std::vector<engine::Ref<AdditionalHeightObject>>& objects) {
  float height = 0.0f;
  for (const auto& object : objects) {
    // Starting from 0 makes an empty list, unset entries and negative heights all give 0; heights
    // 0.5, 1.2 and 0.8 give 1.2.
    if (object) height = std::max(height, object->Height());
  }
  return height;
}

void PlayerMoneyCounter::Start() {
  if (engine::Transform* pivot = liftingPivot.Get()) {
    pivot->SetLocalPosition(engine::math::Up() * GreatestHeight(additionalHeightObjects));
  }
}

void PlayerMoneyCounter::SetText(int moneyCount) { SetText(std::to_string(moneyCount), true); }

void DamageCoast::PlayAnimation(int delta) { SetText("-" + std::to_string(delta), true); }

}  // namespace towline
