/*
 * Holds one pending wait at a time and runs its callback when the pause ends, unless the wait was
 * replaced or its owner died. WaitToContinueMove starts the Wait coroutine, which suspends on a
 * timer or on the state of the collider that SetActive switches.
 */
#include "game/levels/PauseAutoMoveTrigger.h"

#include <utility>

namespace towline {

void PauseAutoMoveTrigger::Awake() {
  if (!selfTrigger) {
    selfTrigger = GetComponent<engine::Collider>();
  }
}

bool PauseAutoMoveTrigger::TriggerEnabled() const {
  const engine::Collider* collider = selfTrigger.Get();
  return collider != nullptr && collider->enabled();
}

void PauseAutoMoveTrigger::SetActive(bool isActive) {
  if (engine::Collider* collider = selfTrigger.Get()) {
    collider->SetEnabled(isActive);
  }
}

void PauseAutoMoveTrigger::WaitToContinueMove(std::function<void()> onAllowContinueMove,
                                              engine::Object* owner) {
  StopRoutine(_waitToContinueMoveRoutine);
  const unsigned generation = ++waitGeneration_;
  engine::RoutineHandle handle =
      StartRoutine(Wait(std::move(onAllowContinueMove), owner, owner != nullptr));
  // StartRoutine can run the callback before it returns, and that callback may start a new wait.
  // The inner call then raises the generation from 1 to 2 and stores its handle; the outer call,
  // still holding 1, must not overwrite it.
  if (generation == waitGeneration_) {
    _waitToContinueMoveRoutine = handle;
  }
}

engine::Routine PauseAutoMoveTrigger::Wait(std::function<void()> onAllowContinueMove,
                                           engine::Ref<engine::Object> owner, bool owned) {
  switch (continueAutoMove) {
    case ContinueAutoMove::OnTimer:
      co_await engine::WaitSeconds(continueMoveDelay);
      break;
    case ContinueAutoMove::OnDeactivateCollider:
      co_await engine::WaitWhile([this] { return TriggerEnabled(); });
      break;
    default:
      co_return;
  }
  // `owned` remembers that an owner was given, so a call without one still gets its callback.
  if (owned && !owner.IsAlive()) {
    co_return;
  }
  if (onAllowContinueMove) onAllowContinueMove();
}

}  // namespace towline
