// Switching a scene object that scene data may leave unset.
#pragma once

#include "engine/core/GameObject.h"

namespace towline {

inline void SetActiveIfSet(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace towline
