// The trigger at a fork: passing it takes the branch road `otherPath`.
// Scene elements switch `selfCollider` on and off to choose the way, so the
// road the truck will take is `isTruePath` while the trigger is live and the
// other one when it is not.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/spline/Spline.h"

namespace towline {

class SwitchPathTrigger : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<engine::Spline> otherPath;
  engine::Ref<engine::Collider> selfCollider;
  bool isTruePath = false;

  engine::Event<> OnGeneratePath;

  bool IsTruePath() const { return isTruePath; }
  // While the trigger is live, `isTruePath`; otherwise the other road's.
  bool IsMoveTruePath() const { return IsActive() ? isTruePath : !isTruePath; }
  // Switches the trigger object off.
  void Deactivate() { gameObject().SetActive(false); }
  // Raises `OnGeneratePath`, then hands over the branch.
  engine::Spline* GetPath();

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("otherPath", otherPath);
    v.Field("selfCollider", selfCollider);
    v.Field("isTruePath", isTruePath);
  }

 private:
  // The collider is enabled and the object active in the hierarchy.
  bool IsActive() const;
};

}  // namespace towline
