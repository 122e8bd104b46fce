// Haptic taps: the mode a component names, the controller that maps a mode
// to the haptics package, and a repeating vibration.
//
// Every operation takes the engine context it works in, or, without one,
// resolves through the running context (see Statics.h): with none running it
// does nothing and reads the default.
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
  void Tap(engine::Context& context) const;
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
  static bool IsInitialize(engine::Context& context);
  // The running repeating vibration (or an empty handle).
  static engine::TweenRef longVibrateTween(engine::Context& context);

  // One tap of that mode; nothing for None or a value outside the modes.
  static void TriggerTaptic(engine::Context& context, TapticMode type);
  // Stops a running repeating vibration, then, for a mode with a tap, taps
  // and waits `interval` seconds, over and over.
  static void StartLongVibrate(engine::Context& context, TapticMode type, float interval);
  static void StopLongVibrate(engine::Context& context);
  // The haptics package's own global switch.
  static void SetTapticEnabled(engine::Context& context, bool enable);

  static bool IsInitialize();
  static engine::TweenRef longVibrateTween();
  static void TriggerTaptic(TapticMode type);
  static void StartLongVibrate(TapticMode type, float interval);
  static void StopLongVibrate();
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
  void StartVibrate(engine::Context& context);
  void StopVibrate(engine::Context& context);
  // Stores the interval, then stops and starts (so it also starts a
  // vibration that was not running).
  void ChangeInterval(engine::Context& context, float newInterval);

  void StartVibrate();
  void StopVibrate();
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
