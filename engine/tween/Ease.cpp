/*
 * Converts eases to their data names and back through one table indexed by enum value.
 */
#include "engine/tween/Ease.h"

#include <array>

namespace engine {

namespace {

// Must follow the order of the Ease enumerators, since position is the value.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};

}  // namespace

std::string_view EaseName(Ease ease) {
  const auto i = static_cast<std::size_t>(ease);
  // A value beyond the table gets the default ease's name.
  return i < kNames.size() ? kNames[i] : kNames[static_cast<std::size_t>(kDefaultEase)];
}

// Linear scan with an exact, case-sensitive match.
Ease EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Ease>(i);
  }
  return kDefaultEase;
}

}  // namespace engine
