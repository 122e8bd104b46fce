// An auto-move pause point: the auto-driving truck waits here until the
// pause ends, either when `selfTrigger` is found disabled (tested when the
// wait begins, so a collider already off releases inside the call, and then
// each frame) or after `continueMoveDelay` seconds. Starting a wait drops the
// one in progress with its callback.
#pragma once

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collider.h"

namespace towline {

enum class ContinueAutoMove : int { OnDeactivateCollider = 0, OnTimer = 1 };

class PauseAutoMoveTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // The object's own collider when the data leaves it unset.
  engine::Ref<engine::Collider> selfTrigger;
  towline::ContinueAutoMove continueAutoMove = towline::ContinueAutoMove::OnDeactivateCollider;
  float continueMoveDelay = 0.0f;

  // `owner`, when given, must still be alive for the callback to run.
  void WaitToContinueMove(std::function<void()> onAllowContinueMove,
                          engine::Object* owner = nullptr);
  // Enables or disables `selfTrigger`.
  void SetActive(bool isActive);
  bool IsWaiting() const { return _waitToContinueMoveRoutine.IsRunning(); }

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("selfTrigger", selfTrigger);
    v.Field("continueAutoMove", continueAutoMove);
    v.Field("continueMoveDelay", continueMoveDelay);
  }

 private:
  engine::Routine Wait(std::function<void()> onAllowContinueMove, engine::Ref<engine::Object> owner,
                       bool owned);
  bool TriggerEnabled() const;

  engine::RoutineHandle _waitToContinueMoveRoutine;
  // Tells a wait restarted from inside its own callback from the outer start.
  unsigned waitGeneration_ = 0;
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::ContinueAutoMove> {
  static constexpr EnumName<towline::ContinueAutoMove> values[] = {
      {towline::ContinueAutoMove::OnDeactivateCollider, "OnDeactivateCollider"},
      {towline::ContinueAutoMove::OnTimer, "OnTimer"}};
};
