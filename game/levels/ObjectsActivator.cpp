#include "game/levels/ObjectsActivator.h"

namespace towline {
namespace {

void SetAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
  for (const auto& object : objects) {
    if (object) object->SetActive(active);
  }
}

}  // namespace

void ObjectsActivator::SetActive(bool isActive) const {
  SetAll(necessaryObjects, isActive);
  SetAll(unnecessaryObjects, !isActive);
}

}  // namespace towline
