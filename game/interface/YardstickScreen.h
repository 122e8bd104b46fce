// The screen shown while the crusher presses cars. It passes finger down and
// up on the touch surface to its own `OnDown` and `OnUp` and shows a hint to
// touch while no finger is held. Showing it drops the subscribers of the
// last showing and shows the screen after `_activateDelay`; hiding is at
// once. Subscribers name an owner, so a torn-down press is never called.
#pragma once

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/TouchController.h"

namespace towline {

class YardstickScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  engine::Ref<TouchController> _touch;
  engine::Ref<engine::GameObject> _notTouchObject;
  float _activateDelay = 1.0f;
  engine::Event<> OnDown;
  engine::Event<> OnUp;

  // Once per canvas set-up: the surface's handlers stay for the scene's life.
  void Init();
  void SetActive(bool isActive) override;

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_touch", _touch);
    v.Field("_notTouchObject", _notTouchObject);
    v.Field("_activateDelay", _activateDelay);
  }

 private:
  void SetHint(bool shown) const;

  engine::Sequence _activateSequence;
};

}  // namespace towline
