// The game's static state lives in an engine context: a class that the game
// reaches through static operations keeps its state in a small service of the
// context, so a fresh context (a new run, a test) starts from the defaults and
// no static state outlives its context.
//
// Code that has a component (or any engine object) at hand passes its
// context to the context-taking forms of those operations. The forms without
// a context resolve through the context running the present frame or call
// (engine::Context::RunningContext); with none running they write an error
// line naming the operation to standard error and give their default.
#pragma once

#include <string_view>
#include <type_traits>

#include "engine/core/Context.h"
#include "engine/core/Log.h"

namespace towline {

// The running context, or null after the error line naming `caller`.
engine::Context* RunningContext(std::string_view caller);

// The context-free form of an operation: `call` on the running context, or
// the error line and `fallback` (value-made by default) without one.
template <class F, class R = std::invoke_result_t<F&, engine::Context&>>
R OnRunning(std::string_view caller, F&& call,
            std::type_identity_t<R> fallback = R()) requires(!std::is_void_v<R>) {
  engine::Context* context = RunningContext(caller);
  return context != nullptr ? call(*context) : fallback;
}
template <class F>
void OnRunning(std::string_view caller,
               F&& call) requires std::is_void_v<std::invoke_result_t<F&, engine::Context&>> {
  if (engine::Context* context = RunningContext(caller)) {
    call(*context);
  }
}

// A log line on the running context's logger (standard error without one).
void WriteLog(engine::LogLevel level, std::string_view message);

}  // namespace towline
