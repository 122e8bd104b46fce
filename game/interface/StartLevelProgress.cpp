/*
 * Rebuilds a row of progress icons from two templates, with numbers and ticks derived from the
 * group's first level and the current one.
 */
#include "game/interface/StartLevelProgress.h"

#include <string>

#include "engine/data/Prefab.h"

namespace towline {

void LevelProgressIcon::SetComplete(bool isComplete) {
  if (engine::GameObject* tick = _completeObject.Get()) tick->SetActive(isComplete);
}

void LevelProgressIcon::SetLevelNumber(int number) {
  if (engine::Text* text = _txtLevelNumber.Get()) text->text = std::to_string(number);
}

void StartLevelProgress::Setup(int levelsCount, int firstLevelIndexInGroup, int currentLevelIndex) {
  for (const engine::Ref<LevelProgressIcon>& icon : _levelProgressIcons) {
    if (LevelProgressIcon* live = icon.Get()) Ctx().Destroy(live->gameObject());
  }
  _levelProgressIcons.clear();
  for (int k = 0; k < levelsCount; ++k) {
    // The bonus slot is the last, so a count of 1 makes a bonus icon alone.
    const bool isBonus = k == levelsCount - 1;
    LevelProgressIcon* original = (isBonus ? _bonusIconTemplate : _levelIconTemplate).Get();
    // A missing template skips its slot; the later numbers come from k and do not shift.
    if (original == nullptr) continue;
    LevelProgressIcon* icon = engine::Instantiate(*original, _iconsParent.Get());
    if (icon == nullptr) continue;
    const int number = firstLevelIndexInGroup + k;
    // With first level 5, four icons and current level 7, levels 5 and 6 are ticked, 7 and the
    // bonus 8 are not.
    icon->SetComplete(number < currentLevelIndex);
    if (!isBonus) icon->SetLevelNumber(number);
    _levelProgressIcons.emplace_back(icon);
  }
}

}  // namespace towline
