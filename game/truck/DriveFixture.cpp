/*
 * Wires a drive module to its inputs and samples it at each frame's end. Awake installs the hook,
 * Start passes the settings and touch callbacks to the module before Init puts it on the road, and
 * both OnDestroy and the destructor drop the hook.
 */
#include "game/truck/DriveFixture.h"

#include <limits>

#include "engine/core/Context.h"

namespace towline {

DriveFixture::~DriveFixture() { StopReports(); }

void DriveFixture::Awake() {
  // Last of the frame's end, so a sample sees what every other part did.
  engine::Ref<DriveFixture> self(this);
  reportHook_ = Ctx().AddHook(
      engine::Phase::FrameEnd,
      [self] {
        DriveFixture* f = self.Get();
        if (f != nullptr && !f->IsDestroyed()) f->report_.Sample(f->Ctx(), f->_moveModule);
      },
      std::numeric_limits<int>::max());
}

void DriveFixture::OnDestroy() { StopReports(); }

void DriveFixture::StopReports() {
  // Zero means no hook is held, so the destructor's call after OnDestroy does nothing.
  if (reportHook_ == 0) return;
  Ctx().RemoveHook(reportHook_);
  reportHook_ = 0;
}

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
