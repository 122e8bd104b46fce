/*
 * Runs one delayed crane take, checking both references at the start and again after the wait,
 * since either object may be gone by then.
 */
#include "game/testing/CraneStarter.h"

#include "engine/core/Context.h"

namespace towline {

void CraneStarter::Start() {
  if (!crane || !car) {
    Ctx().log().Error("CraneStarter " + name() + ": crane or car unset");
    return;
  }
  crane->Init([] { return true; });
  StartRoutine(TakeLater());
}

engine::Routine CraneStarter::TakeLater() {
  co_await engine::WaitSeconds(takeAfter);
  if (crane && car) crane->Take(car.Get(), true, false, {}, {}, {}, {});
}

}  // namespace towline
