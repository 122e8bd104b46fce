// The haptics package: one tap per kind, and the package's own global switch.
//
// There is no vibration motor here, so every tap is recorded (kind, scaled game
// time and frame) and logged as "haptics: <kind>". While the global switch is
// off a tap does nothing at all: it is neither recorded nor logged.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"

namespace engine {

enum class HapticType {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  Default,
  Vibrate,
};

// "light impact", "warning notification", ... as the package names them.
std::string_view HapticTypeName(HapticType type);

struct HapticTap {
  HapticType type = HapticType::Default;
  double time = 0.0;
  std::int64_t frame = 0;
};

class Haptics : public Service {
 public:
  explicit Haptics(Context& context);

  // One call per kind of tap.
  void Selection() { Play(HapticType::Selection); }
  void Success() { Play(HapticType::Success); }
  void Warning() { Play(HapticType::Warning); }
  void Failure() { Play(HapticType::Failure); }
  void LightImpact() { Play(HapticType::LightImpact); }
  void MediumImpact() { Play(HapticType::MediumImpact); }
  void HeavyImpact() { Play(HapticType::HeavyImpact); }
  void DefaultVibration() { Play(HapticType::Default); }
  void Vibrate() { Play(HapticType::Vibrate); }
  void Play(HapticType type);

  // The package's global on/off flag (on at start).
  void SetHapticsActive(bool active) { active_ = active; }
  bool hapticsActive() const { return active_; }

  const std::vector<HapticTap>& Taps() const { return taps_; }
  int Count(HapticType type) const;
  void ClearTaps() { taps_.clear(); }

 private:
  Context& context_;
  bool active_ = true;
  std::vector<HapticTap> taps_;
};

}  // namespace engine
