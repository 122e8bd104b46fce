// The lose screen, and the base of the win screens. Showing it clears the
// confirm and switches `DisableOnConfirmObjects` on after
// `DisableOnConfirmObjectsDelay`; the first confirm calls `OnConfirm` and
// switches them off after the same delay; later confirms are ignored.
#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/interface/BaseScreen.h"

namespace towline {

class EndGameScreen : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  engine::Callback<> OnConfirm;
  float _loadingInAnimStartDelay = 1.0f;
  std::vector<engine::Ref<engine::GameObject>> DisableOnConfirmObjects;
  float DisableOnConfirmObjectsDelay = 0.5f;
  bool isConfirm = false;

  void SetActive(bool isActive) override;
  virtual void Confirm();
  float LoadingInAnimStartDelay() const { return _loadingInAnimStartDelay; }

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_loadingInAnimStartDelay", _loadingInAnimStartDelay);
    v.Field("DisableOnConfirmObjects", DisableOnConfirmObjects);
    v.Field("DisableOnConfirmObjectsDelay", DisableOnConfirmObjectsDelay);
  }

 protected:
  // Switches the confirm objects after `DisableOnConfirmObjectsDelay`.
  void SwitchConfirmObjectsLater(bool on);
  // The confirm's first steps: false when already confirmed.
  bool TakeConfirm();

 private:
  engine::Routine SwitchConfirmObjects(bool on);
};

}  // namespace towline
