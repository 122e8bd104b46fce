// The game's static state lives in the engine context of the running host:
// a class that the game reaches through static operations keeps its state in
// a small service of the current context, so a fresh context (a new run, a
// test) starts from the defaults and no static state outlives its objects.
#pragma once

#include <string_view>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace towline {

// The context most recently made and still alive, or null.
inline engine::Context* CurrentContext() { return engine::Context::Current(); }

// The per-context state of type S (a Service with an S(Context&) constructor),
// made on first use; null when no context is alive.
template <class S>
S* StaticState() {
  engine::Context* context = CurrentContext();
  return context != nullptr ? &context->Get<S>() : nullptr;
}

// The engine's shared random generator; a fixed-seed spare when no context
// is alive, so a helper called outside a run still works.
engine::Random& SharedRandom();

// A log line on the current context's logger (standard error without one).
void WriteLog(engine::LogLevel level, std::string_view message);

}  // namespace towline
