/*
 * Turns a running level counter into a scene and a level template. Pick maps the counter to a
 * sequence position and a scene entry, and records an override when the two differ. Later, when
 * the loaded scene wakes, SceneWithLevels reads that override back from the game controller, lets
 * UsesAlternativeTemplate choose between its two templates and hands the result to the controller.
 */
#include "game/levels/LevelScenesModule.h"

#include "game/levels/BaseLevel.h"
#include "game/levels/GameController.h"

namespace towline {
namespace {

int Count(LevelSequence sequence) { return static_cast<int>(sequence.size()); }

bool IsGroupHead(const GameSettings::LevelSubsequence& entry) {
  return entry.levelName == 0 || IsBonusLevelName(entry.levelName);
}

}  // namespace

LevelSequence CurrentLevelSequence(engine::Context& context) {
  const ProjectGameSettings* settings = ProjectGameSettings::Current(context);
  if (settings == nullptr) {
    return {};
  }
  // The span only views the settings' own list, so it must not be kept beyond the life of that
  // list.
  return settings->gameplaySettings.levelSubsequence;
}

// Names 4 and 9 pass, as 5 and 10 divide by 5. The test for above zero keeps out -1, which would
// otherwise pass as 0 % 5.
bool IsBonusLevelName(int levelName) { return levelName > 0 && (levelName + 1) % 5 == 0; }

int NearestBonusLevelIndex(LevelSequence sequence, int n) {
  const int count = Count(sequence);
  if (count == 0 || n < 0) {
    return 0;
  }
  for (int p = n % count; p < count; ++p) {
    if (IsBonusLevelName(sequence[p].levelName)) {
      return p;
    }
  }
  return 0;
}

int StartIndexOfLevelGroup(LevelSequence sequence, int n) {
  const int count = Count(sequence);
  if (count == 0 || n < 0) {
    return 0;
  }
  // With names 0 to 6 in order, n = 6 steps down to position 4, a bonus, and gives 5. If n is
  // itself a head, the result is n + 1.
  for (int p = n % count; p >= 0; --p) {
    if (IsGroupHead(sequence[p])) {
      return p + 1;
    }
  }
  return 0;
}

// With 7 levels, counter 14 becomes 15, while 0 and 13 stay as they are.
int JumpOverFirstGroupScenes(int levelSceneIndex, int levelsCount) {
  if (levelsCount <= 0 || levelSceneIndex == 0 || levelSceneIndex % levelsCount != 0) {
    return levelSceneIndex;
  }
  return levelSceneIndex + 1;
}

bool UsesAlternativeTemplate(LevelSequence sequence, const LevelOverride& override,
                             int indexForGameSettings) {
  const int k =
      override.CurrentLevelIsOverrided ? override.OverridedLevelIndexGS : indexForGameSettings;
  if (k < 0 || k >= Count(sequence)) {
    return false;
  }
  const GameSettings::LevelSubsequence& entry = sequence[k];
  return NearestBonusLevelIndex(sequence, k) == k ? entry.bonusLevelOnOff
                                                  : entry.shorterLevelsOnOff;
}

const std::vector<LevelScene>& LevelScenesModule::Scenes() {
  // An empty group list does not set the flag, so groups filled in later are still picked up;
  // after that, changes to them are not seen.
  if (!_filled && !scenesGroups.empty()) {
    _scenes = scenesGroups.front().Scenes;
    _filled = true;
  }
  return _scenes;
}

std::optional<LevelScenePick> LevelScenesModule::Pick(LevelSequence sequence, int levelIndex,
                                                      std::optional<int> current,
                                                      LevelOverride& override) {
  if (levelIndex < 0) {
    return std::nullopt;
  }
  const int count = Count(sequence);
  const int position = count == 0 ? levelIndex : levelIndex % count;
  const int entry = count == 0 ? position : sequence[position].levelName;
  const std::vector<LevelScene>& scenes = Scenes();
  if (entry < 0 || entry >= static_cast<int>(scenes.size())) {
    return std::nullopt;
  }
  // With 10 positions, counter 23 gives position 3; if that names entry 7, the override keeps 3.
  // Equal values leave an earlier override in place, as nothing is cleared here.
  if (entry != position) {
    override.CurrentLevelIsOverrided = true;
    override.OverridedLevelIndexGS = position;
  }
  // An empty `current` differs from every entry, so the first pick asks for a load.
  return LevelScenePick{position, entry, scenes[entry].ScenesNumber, current != entry};
}

engine::GameObject* SceneWithLevels::GetLevelPrefab(LevelSequence sequence,
                                                    const LevelOverride& override,
                                                    int indexForGameSettings) const {
  if (UsesAlternativeTemplate(sequence, override, indexForGameSettings)) {
    return shortLevelPrefab.Get();
  }
  return levelPrefab.Get();
}

void SceneWithLevels::Awake() {
  GameController* controller = GameController::s_Instance(Ctx());
  if (controller == nullptr) {
    Ctx().log().Warning("SceneWithLevels: no game controller takes the level of " +
                        gameObject().name());
    return;
  }
  const engine::GameObject* main = levelPrefab.Get();
  const BaseLevel* mainLevel = main != nullptr ? main->GetComponent<BaseLevel>() : nullptr;
  // The index is read from the main template even when the alternative ends up chosen.
  const int indexForGameSettings = mainLevel != nullptr ? mainLevel->IndexForGameSettings : 0;
  engine::GameObject* chosen = GetLevelPrefab(CurrentLevelSequence(Ctx()),
                                              controller->CurrentOverride(), indexForGameSettings);
  BaseLevel* level = chosen != nullptr ? chosen->GetComponent<BaseLevel>() : nullptr;
  if (level == nullptr) {
    Ctx().log().Error("SceneWithLevels: " + gameObject().name() + " holds no level template");
    return;
  }
  controller->SetLevelPrefab(level);
}

}  // namespace towline
