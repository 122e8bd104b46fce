#include "game/truck/DriveFixture.h"

namespace towline {

void DriveFixture::Start() {
  _moveModule.SetMaxSpeed(maxSpeed);
  _moveModule.SetTouch(touch.Get(), allowAutoMove, joint.Get());
  if (TouchController* surface = touch.Get()) {
    surface->OnDown.Add(*this, [this] { _moveModule.StartMove(); });
    surface->OnUp.Add(*this, [this] { _moveModule.StopMove(false); });
  }
  Init();
}

void DriveFixture::Init() { _moveModule.Init(*this, road.Get()); }

}  // namespace towline
