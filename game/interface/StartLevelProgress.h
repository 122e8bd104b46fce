// The row of level icons on the core start screen. Each set-up destroys the
// icons it made before and makes levelsCount new ones under `_iconsParent`:
// level icons numbered from the first level of the group, the last one from
// the bonus template (which keeps its own text), each ticked when its number
// is below the level being played.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace towline {

class LevelProgressIcon : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::GameObject> _completeObject;
  engine::Ref<engine::Text> _txtLevelNumber;

  void SetComplete(bool isComplete);
  void SetLevelNumber(int number);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_completeObject", _completeObject);
    v.Field("_txtLevelNumber", _txtLevelNumber);
  }
};

class StartLevelProgress : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<LevelProgressIcon> _levelIconTemplate;
  engine::Ref<LevelProgressIcon> _bonusIconTemplate;
  engine::Ref<engine::Transform> _iconsParent;

  void Setup(int levelsCount, int firstLevelIndexInGroup, int currentLevelIndex);
  const std::vector<engine::Ref<LevelProgressIcon>>& Icons() const { return _levelProgressIcons; }

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("_levelIconTemplate", _levelIconTemplate);
    v.Field("_bonusIconTemplate", _bonusIconTemplate);
    v.Field("_iconsParent", _iconsParent);
  }

 private:
  std::vector<engine::Ref<LevelProgressIcon>> _levelProgressIcons;
};

}  // namespace towline
