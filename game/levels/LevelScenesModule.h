// The level order: positions of the remote level sequence, the level-scene
// list they name, and the choice between a scene's two level templates.
//
// A counter n stands for position n modulo the sequence length. A scene is
// its entry in the list: two entries with one build index are two scenes.
// The helpers read the sequence they are given; callers take it afresh from
// the current settings at each level load (CurrentLevelSequence).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/data/SceneIndex.h"
#include "game/foundation/GameSettings.h"

namespace towline {

using LevelSequence = std::span<const GameSettings::LevelSubsequence>;

// The sequence of the current settings; empty without a settings document.
LevelSequence CurrentLevelSequence(engine::Context& context);

// Scene list indices 4, 9, 14, ... are the bonus scenes.
bool IsBonusLevelName(int levelName);
// From position n upward, the first bonus position; 0 when there is none.
int NearestBonusLevelIndex(LevelSequence sequence, int n);
// One past the nearest position at or below n that names the tutorial or a
// bonus scene; 0 when there is none.
int StartIndexOfLevelGroup(LevelSequence sequence, int n);
// A non-zero multiple of the length goes one further, so the first position
// plays on the first pass only.
int JumpOverFirstGroupScenes(int levelSceneIndex, int levelsCount);

// A position played through another position's scene keeps its own entry
// for the template choice until the level ends.
struct LevelOverride {
  bool CurrentLevelIsOverrided = false;
  int OverridedLevelIndexGS = 0;
};

// Whether a scene hands over its alternative template: at a bonus position
// its bonus flag decides, elsewhere its shorter flag; no entry, the main one.
bool UsesAlternativeTemplate(LevelSequence sequence, const LevelOverride& override,
                             int indexForGameSettings);

struct LevelScene {
  engine::SceneIndex ScenesNumber;  // build index, or a scene name in data

  template <class V>
  void Visit(V& v) {
    v.Field("ScenesNumber", ScenesNumber);
  }
};

struct ScenesGroup {
  std::vector<LevelScene> Scenes;

  template <class V>
  void Visit(V& v) {
    v.Field("Scenes", Scenes);
  }
};

struct LevelScenePick {
  int position = 0;  // in the sequence
  int entry = 0;     // in the level-scene list
  int scenesNumber = 0;
  bool load = false;  // the entry differs from the current one
};

class LevelScenesModule {
 public:
  std::vector<ScenesGroup> scenesGroups;

  // The first group's scenes, taken on first use and kept.
  const std::vector<LevelScene>& Scenes();

  // The scene that counter `levelIndex` plays after `current`; none when it
  // names no entry of the list (nor the override is touched then). With an
  // empty sequence the counter is the entry itself.
  std::optional<LevelScenePick> Pick(LevelSequence sequence, int levelIndex,
                                     std::optional<int> current, LevelOverride& override);

  template <class V>
  void Visit(V& v) {
    v.Field("scenesGroups", scenesGroups);
  }

 private:
  std::vector<LevelScene> _scenes;
  bool _filled = false;
};

// The one component of a level scene: its main level template and its
// alternative (the short version, or the bonus level at a bonus position).
// When it is created it hands the game controller the template that the
// current sequence position asks for.
class SceneWithLevels : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::GameObject> levelPrefab;
  engine::Ref<engine::GameObject> shortLevelPrefab;

  // `indexForGameSettings` is the main template's own position.
  engine::GameObject* GetLevelPrefab(LevelSequence sequence, const LevelOverride& override,
                                     int indexForGameSettings) const;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("levelPrefab", levelPrefab);
    v.Field("shortLevelPrefab", shortLevelPrefab);
  }
};

}  // namespace towline
