// The countdown of a bonus level, stepped with physics: one physics step of
// time per physics step. At zero it waits until `isCanStop()` holds, then
// completes once (the caller's completion, then the timer hides, which ends
// the countdown); time added while it waits sets it counting again once
// `isCanStop()` holds. Added time never lifts it above the full time of the
// run. The text is the time left rounded half to even, as "mm:ss".
//
// Mends: a time of 0 or less (or not a number) runs as 0 and completes at
// the first step; a missing `isCanStop` counts as true.
#pragma once

#include <functional>

#include "engine/anim/Animation.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/ProgressbarModule.h"
#include "game/interface/BaseScreen.h"

namespace towline {

class BonusTimer : public BaseScreen {
 public:
  using BaseScreen::BaseScreen;

  ProgressbarModule _progressbarModule;
  engine::Ref<engine::Text> _txtTimer;
  engine::Ref<engine::Text> _txtAdditionTime;
  engine::Ref<engine::Animation> _addAnimation;

  void StartTimer(float time, std::function<bool()> isCanStop, std::function<void()> onComplete);
  // Only while the timer is shown.
  void AddTime(float time);
  float CurrentTime() const { return _currentTime; }

  template <class V>
  void Visit(V& v) {
    BaseScreen::Visit(v);
    v.Field("_progressbarModule", _progressbarModule);
    v.Field("_txtTimer", _txtTimer);
    v.Field("_txtAdditionTime", _txtAdditionTime);
    v.Field("_addAnimation", _addAnimation);
  }

 private:
  engine::Routine Countdown(std::function<bool()> isCanStop, std::function<void()> onComplete);
  void WriteText();

  float _currentTime = 0.0f;
  float _time = 0.0f;
  engine::RoutineHandle _timerRoutine;
};

}  // namespace towline
