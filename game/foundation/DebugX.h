// The framework's logging helper: the coloured log line
// "<color=#RRGGBB>message</color>" on the engine's logger: the given
// context's, or without one the running context's (standard error when none
// runs).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class Context;
}

namespace towline {

class DebugX {
 public:
  static constexpr engine::Color WarningColor{1.0f, 1.0f, 0.3f, 1.0f};
  static constexpr engine::Color ErrorColor{1.0f, 0.4f, 0.4f, 1.0f};

  // Writes one ordinary (info) log line. Each channel is multiplied by 255
  // and truncated to a byte (values outside 0..1 are clamped first); without
  // a colour every channel is 127.5, so the tag reads #7F7F7F. Alpha is
  // ignored.
  static void ColorMessage(engine::Context& context, std::string_view message,
                           std::optional<engine::Color> color = std::nullopt);
  static void ColorMessage(std::string_view message,
                           std::optional<engine::Color> color = std::nullopt);

  // The line ColorMessage writes.
  static std::string ColorText(std::string_view message,
                               std::optional<engine::Color> color = std::nullopt);
};

}  // namespace towline
