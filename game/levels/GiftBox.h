// An in-level gift of unlimited stack capacity. The truck asks it for its
// offer once its gift ring has filled: a rewarded video at the box's own
// placement; when the video has finished the box opens (sound, clip) and
// stops meeting the truck, then the truck's apply runs. A video ending in an
// error runs the deny and changes nothing else, so the box can be offered
// again.
//
// Mend: the apply and deny are dropped when the box is gone before the ad
// answers (the level was torn down meanwhile).
#pragma once

#include <functional>
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/foundation/Sound.h"

namespace towline {

class GiftBox : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  using Action = std::function<void()>;

  static constexpr const char* kOpenClip = "GiftUnlimitedCapacity";

  std::string locationNameRV;
  engine::Ref<engine::Animation> selfAnimation;
  engine::Ref<engine::Collider> selfTrigger;
  SoundModule openBoxSound;

  void Awake() override { openBoxSound.Init(*this); }
  void ShowOffer(Action onApply, Action onDeny);

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("locationNameRV", locationNameRV);
    v.Field("selfAnimation", selfAnimation);
    v.Field("selfTrigger", selfTrigger);
    v.Field("openBoxSound", openBoxSound);
  }

 private:
  void Open(const Action& onApply);
};

}  // namespace towline
