#include "game/foundation/Statics.h"

#include <iostream>

namespace towline {

engine::Random& SharedRandom() {
  if (engine::Context* context = CurrentContext()) {
    return context->random();
  }
  static engine::Random spare(1);
  return spare;
}

void WriteLog(engine::LogLevel level, std::string_view message) {
  if (engine::Context* context = CurrentContext()) {
    context->log().Write(level, message);
    return;
  }
  std::cerr << "[" << engine::LogLevelName(level) << "] " << message << "\n";
}

}  // namespace towline
