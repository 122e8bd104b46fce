/*
 * Judges whether the trigger is live and raises its event before reading `otherPath`, so listeners
 * may still set it.
 */
#include "game/levels/SwitchPathTrigger.h"

namespace towline {

bool SwitchPathTrigger::IsActive() const {
  const engine::Collider* collider = selfCollider.Get();
  return collider != nullptr && collider->enabled() && gameObject().activeInHierarchy();
}

engine::Spline* SwitchPathTrigger::GetPath() {
  OnGeneratePath.Invoke();
  return otherPath.Get();
}

}  // namespace towline
