/*
 * Finds the running engine context for callers that have none at hand, and writes log lines to its
 * log, or to standard error when no context is running.
 */
#include "game/foundation/Statics.h"

#include <iostream>
#include <string>

namespace towline {
namespace {

void WriteStderr(engine::LogLevel level, std::string_view message) {
  std::cerr << "[" << engine::LogLevelName(level) << "] " << message << "\n";
}

}  // namespace

// Null comes back after the error line, so callers must test the result.
engine::Context* RunningContext(std::string_view caller) {
  engine::Context* context = engine::Context::RunningContext();
  if (context == nullptr) {
    WriteStderr(engine::LogLevel::Error, std::string(caller) + ": no engine context is running");
  }
  return context;
}

void WriteLog(engine::LogLevel level, std::string_view message) {
  if (engine::Context* context = engine::Context::RunningContext()) {
    context->log().Write(level, message);
    return;
  }
  WriteStderr(level, message);
}

}  // namespace towline
