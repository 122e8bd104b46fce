// The stop point before a fork. The first fork met since the game started
// (or, once stored under "sawSwitcher" after a won level, ever) shows its
// hint and uses the first-fork rules; every later one hides its hint and
// uses the default rules. `s_gotCaught`, shared by all stop points, lives in
// the engine context's static state.
//
// A stop point without its fork or its pause point logs one error when it is
// created and stays inert: it never asks to stop, and its operations do
// nothing.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/levels/ObjectsActivator.h"
#include "game/levels/PauseAutoMoveTrigger.h"
#include "game/levels/SwitchPathTrigger.h"

namespace towline {

struct StopBeforeSwitchSettings {
  bool stopOnTruePath = false;
  bool stopOnFalsePath = false;
  float stopTime = 0.0f;

  template <class V>
  void Visit(V& v) {
    v.Field("stopOnTruePath", stopOnTruePath);
    v.Field("stopOnFalsePath", stopOnFalsePath);
    v.Field("stopTime", stopTime);
  }
};

class StopBeforeSwitch : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  engine::Ref<SwitchPathTrigger> switchPathTrigger;
  engine::Ref<PauseAutoMoveTrigger> pauseAutoMoveTrigger;
  ObjectsActivator firstSwitcherObjects;
  StopBeforeSwitchSettings firstSwitcherSettings;
  StopBeforeSwitchSettings defaultSwitcherSettings;

  // Whether a fork has been met (the context's static state). The forms
  // without a context resolve through the running one (see Statics.h): with
  // none running, false and nothing done.
  static bool s_gotCaught(engine::Context& context);
  static void SetGotCaught(engine::Context& context, bool value);
  // After a won level: stores 1 under "sawSwitcher" when a fork was met.
  static void CheckSawSwitcher(engine::Context& context);

  static bool s_gotCaught();
  static void SetGotCaught(bool value);
  static void CheckSawSwitcher();

  bool WasActivate() const { return _wasActivate; }
  bool IsActiveTruePath() const { return _isActiveTruePath; }
  bool IsNeedStop() const;
  float StopTime() const { return _currentSettings.stopTime; }
  const StopBeforeSwitchSettings& CurrentSettings() const { return _currentSettings; }

  // The truck reaches the stop point.
  void Trigger();
  void Activate();
  void SetupPauseAutoMoveTrigger(bool carOnTruePath);

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("switchPathTrigger", switchPathTrigger);
    v.Field("pauseAutoMoveTrigger", pauseAutoMoveTrigger);
    v.Field("firstSwitcherObjects", firstSwitcherObjects);
    v.Field("firstSwitcherSettings", firstSwitcherSettings);
    v.Field("defaultSwitcherSettings", defaultSwitcherSettings);
  }

 private:
  engine::Routine PausePoint(bool carOnTruePath);
  bool Ready() const { return !_inert && switchPathTrigger && pauseAutoMoveTrigger; }

  bool _wasActivate = false;
  bool _isActiveTruePath = false;
  bool _inert = false;
  engine::RoutineHandle _setupPauseAutoMoveTriggerRoutine;
  StopBeforeSwitchSettings _currentSettings;
};

}  // namespace towline
