/*
 * Builds rich-text log lines and sends them out at info level. ColorText does the formatting, and
 * both ColorMessage overloads pass its result on, one to the given context's log and the other
 * through WriteLog.
 */
#include "game/foundation/DebugX.h"

#include <cmath>
#include <cstdio>

#include "game/foundation/Statics.h"

namespace towline {
namespace {

// A channel scaled to 0..255 and truncated; NaN and out-of-range values are
// clamped rather than converted (the conversion would be undefined).
int ChannelByte(float channel) {
  const float scaled = channel * 255.0f;
  // Written as a negated test so that NaN, which fails every comparison, lands here too.
  if (!(scaled > 0.0f)) {
    return 0;
  }
  if (scaled >= 255.0f) {
    return 255;
  }
  return static_cast<int>(scaled);
}

}  // namespace

std::string DebugX::ColorText(std::string_view message, std::optional<engine::Color> color) {
  const engine::Color c = color.value_or(engine::Color{0.5f, 0.5f, 0.5f, 0.5f});
  char tag[16];
  // Alpha has no place in the tag. For example, WarningColor (1, 1, 0.3) gives 255, 255 and 76, so
  // #FFFF4C.
  std::snprintf(tag, sizeof tag, "#%02X%02X%02X", ChannelByte(c.r), ChannelByte(c.g),
                ChannelByte(c.b));
  std::string line = "<color=";
  line += tag;
  line += ">";
  line += message;
  line += "</color>";
  return line;
}

void DebugX::ColorMessage(engine::Context& context, std::string_view message,
                          std::optional<engine::Color> color) {
  context.log().Write(engine::LogLevel::Info, ColorText(message, color));
}

void DebugX::ColorMessage(std::string_view message, std::optional<engine::Color> color) {
  WriteLog(engine::LogLevel::Info, ColorText(message, color));
}

}  // namespace towline
