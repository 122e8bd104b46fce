/*
 * Play stamps the kind with the clock's current time and frame, appends it to a list that Count
 * later scans, and words the log line through HapticTypeName.
 */
#include "engine/haptics/Haptics.h"

#include <algorithm>
#include <string>

namespace engine {

std::string_view HapticTypeName(HapticType type) {
  switch (type) {
    case HapticType::Selection:
      return "selection tick";
    case HapticType::Success:
      return "success notification";
    case HapticType::Warning:
      return "warning notification";
    case HapticType::Failure:
      return "failure notification";
    case HapticType::LightImpact:
      return "light impact";
    case HapticType::MediumImpact:
      return "medium impact";
    case HapticType::HeavyImpact:
      return "heavy impact";
    case HapticType::Default:
      return "default vibration";
    case HapticType::Vibrate:
      return "vibration";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; without a default
  // case, compilers can warn about an unhandled kind.
  return "unknown";
}

Haptics::Haptics(Context& context) : context_(context) {}

void Haptics::Play(HapticType type) {
  if (!active_) {
    return;
  }
  taps_.push_back({type, context_.time().time(), context_.time().frameCount()});
  context_.log().Info("haptics: " + std::string(HapticTypeName(type)));
}

int Haptics::Count(HapticType type) const {
  // Scans the taps kept since the last ClearTaps, as no totals are stored.
  return static_cast<int>(std::count_if(taps_.begin(), taps_.end(),
                                        [type](const HapticTap& t) { return t.type == type; }));
}

}  // namespace engine
