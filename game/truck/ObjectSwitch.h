// Switching scene objects that scene data may leave unset.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"

namespace towline {

inline void SetActiveIfSet(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

// Every set object of the list.
inline void SetActiveIfSet(const std::vector<engine::Ref<engine::GameObject>>& objects,
                           bool active) {
  for (const auto& object : objects) SetActiveIfSet(object, active);
}

}  // namespace towline
