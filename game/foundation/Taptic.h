// Haptic taps: the mode a component names, the controller that maps a mode
// to the haptics package, and a repeating vibration.
#pragma once

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/Reflection.h"
#include "engine/tween/TweenManager.h"

namespace towline {

enum class TapticMode {
  None = 0,
  Warning = 1,
  Failure = 2,
  Success = 3,
  Light = 4,
  Medium = 5,
  Heavy = 6,
  Default = 7,
  Vibrate = 8,
  Selection = 9,
};

std::string_view TapticModeName(TapticMode mode);

// One named tap, played only while vibration is switched on.
class TapticModule {
 public:
  TapticModule() = default;
  explicit TapticModule(TapticMode mode) : tapticMode(mode) {}

  // Plays the tap (nothing for None) and logs "TapticModule:: <mode>" in
  // cyan; does nothing at all while vibration is off.
  void Tap() const;

  template <class V>
  void Visit(V& v) {
    v.Field("tapticMode", tapticMode);
  }

  TapticMode tapticMode = TapticMode::None;
};

// The component's members that matter are static (per engine context).
class TapticController : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  // Set one frame after a controller starts; nothing reads it.
  static bool IsInitialize();
  // The running repeating vibration (or an empty handle).
  static engine::TweenRef longVibrateTween();

  // One tap of that mode; nothing for None or a value outside the modes.
  static void TriggerTaptic(TapticMode type);
  // Stops a running repeating vibration, then, for a mode with a tap, taps
  // and waits `interval` seconds, over and over.
  static void StartLongVibrate(TapticMode type, float interval);
  static void StopLongVibrate();
  // The haptics package's own global switch.
  static void SetTapticEnabled(bool enable);

  void Start() override;
  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
  }

 private:
  engine::Routine MarkInitialized();
};

class LongTapticModule {
 public:
  float Interval() const { return taptickInterval; }
  void StartVibrate();
  void StopVibrate();
  // Stores the interval, then stops and starts (so it also starts a
  // vibration that was not running).
  void ChangeInterval(float newInterval);

  template <class V>
  void Visit(V& v) {
    v.Field("tapticMode", tapticMode);
    v.Field("taptickInterval", taptickInterval);
    v.Field("isVibrating", isVibrating);
  }

  TapticMode tapticMode = TapticMode::None;
  float taptickInterval = 0.05f;
  bool isVibrating = false;
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::TapticMode> {
  static constexpr EnumName<towline::TapticMode> values[] = {
      {towline::TapticMode::None, "None"},       {towline::TapticMode::Warning, "Warning"},
      {towline::TapticMode::Failure, "Failure"}, {towline::TapticMode::Success, "Success"},
      {towline::TapticMode::Light, "Light"},     {towline::TapticMode::Medium, "Medium"},
      {towline::TapticMode::Heavy, "Heavy"},     {towline::TapticMode::Default, "Default"},
      {towline::TapticMode::Vibrate, "Vibrate"}, {towline::TapticMode::Selection, "Selection"},
  };
};
