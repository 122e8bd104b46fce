// The icon over a parked car: its price, or the VIP price and icon, or the
// forbidden icon, and the rewarded-ad button offered when the stack is full
// (scene data binds that button's click to the car's
// ShowRvForUnlimitedCapacity). Every part may be unset and is then skipped.
#pragma once

#include "engine/render/TextMesh.h"
#include "game/truck/LookAtCamera.h"

namespace towline {

class CarIcon : public LookAtCamera {
 public:
  using LookAtCamera::LookAtCamera;

  void Init(bool isForbid, bool isRV, int price);
  void SetActiveRvUnlimitedButton(bool isActive);
  void Deactivate();

  template <class V>
  void Visit(V& v) {
    LookAtCamera::Visit(v);
    v.Field("_tmpPrice", _tmpPrice);
    v.Field("_rvPrice", _rvPrice);
    v.Field("_forbidIcon", _forbidIcon);
    v.Field("_rvIcon", _rvIcon);
    v.Field("_rvUnlitmitedButton", _rvUnlitmitedButton);
  }

  engine::Ref<engine::TextMesh> _tmpPrice;
  engine::Ref<engine::TextMesh> _rvPrice;
  engine::Ref<engine::GameObject> _forbidIcon;
  engine::Ref<engine::GameObject> _rvIcon;
  engine::Ref<engine::GameObject> _rvUnlitmitedButton;
};

}  // namespace towline
