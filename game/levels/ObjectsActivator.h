// Two object lists switched in opposite directions by one flag (a level's
// scenery, a fork's first-time hint), and the marker of a level's static
// scenery.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"

namespace towline {

class ObjectsActivator {
 public:
  std::vector<engine::Ref<engine::GameObject>> necessaryObjects;
  std::vector<engine::Ref<engine::GameObject>> unnecessaryObjects;

  // The necessary objects become active exactly when `isActive`, then the
  // unnecessary ones exactly when not (so an object in both follows the
  // second list). Empty slots are skipped.
  void SetActive(bool isActive) const;

  template <class V>
  void Visit(V& v) {
    v.Field("necessaryObjects", necessaryObjects);
    v.Field("unnecessaryObjects", unnecessaryObjects);
  }
};

// Marks the parent of a level's static scenery; it does nothing itself.
class GOCombine : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::GameObject> StaticObjectsParent;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("StaticObjectsParent", StaticObjectsParent);
  }
};

}  // namespace towline
