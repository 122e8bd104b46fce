// The tutorial's hints at the tutorial car: lift the finger (when it is
// held), then the car's trigger goes on and the touch surface hides for
// `_activateDownFingerScreenDelay` seconds, then press again; that press
// closes the tutorial and, the surface being active, reaches its down too.
//
// The waits and one-shot handlers belong to one activation: a new Activate,
// or hiding the screen, cancels them (and shows the surface again when the
// activation had hidden it), so a stale step never takes a later first
// touch.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/interface/BaseScreen.h"
#include "game/interface/TouchController.h"
#include "game/levels/TutorialCar.h"

namespace towline {

class TapTutorialScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  engine::Ref<engine::GameObject> _upFingerScreen;
  engine::Ref<engine::GameObject> _downFingerScreen;
  float _activateDownFingerScreenDelay = 2.0f;
  engine::Event<> OnDeactivate;

  void Init(TouchController& touchController) { _touchController = &touchController; }
  void Activate(TutorialCar* tutorialCar);
  void SetActive(bool isActive) override;

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_upFingerScreen", _upFingerScreen);
    v.Field("_downFingerScreen", _downFingerScreen);
    v.Field("_activateDownFingerScreenDelay", _activateDownFingerScreenDelay);
  }

 private:
  void Cancel();
  void EnableCar(std::uint64_t activation);
  void AskForPress(std::uint64_t activation);
  void Close(std::uint64_t activation);
  static void SetObject(const engine::Ref<engine::GameObject>& object, bool shown);

  engine::Ref<TouchController> _touchController;
  engine::Ref<TutorialCar> _tutorialCar;
  engine::Sequence delay_;
  std::uint64_t activation_ = 0;
  bool surfaceHidden_ = false;
};

}  // namespace towline
