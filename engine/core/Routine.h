// Resumable routines on C++20 coroutines.
//
//   Routine Blink(Renderer& r) {
//     while (true) { r.SetEnabled(!r.enabled()); co_await WaitSeconds(0.5f); }
//   }
//   RoutineHandle h = component.StartRoutine(Blink(renderer));
//
// A start runs the routine at once up to its first wait. Waits:
//  - `NextFrame()`: the next routine pass (after the frame updates); a wait
//    begun earlier in the frame, before that pass, resumes in it;
//  - `WaitSeconds(s)` in scaled time (`WaitSecondsRealtime` unscaled), tested
//    in each routine pass; a wait of 0 still yields to the next pass;
//  - `NextPhysicsStep()`: after the next physics step's trigger dispatch;
//  - `EndOfFrame()`: after drawing and the debug GUI pass;
//  - `WaitUntil(f)` / `WaitWhile(f)`: tested when the wait begins (no yield
//    when it already holds) and then in each routine pass;
//  - `co_await handle`: until another routine ends, however it ends; at once
//    when it has already ended.
// A routine ends when it returns, when it is stopped by handle (from inside
// itself it runs on to its next wait), when its owner is destroyed, and when
// its owner's object becomes inactive in the hierarchy. Disabling only the
// component does not end it. Starting one on an inactive object starts nothing
// and logs an error.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class RoutineScheduler;

namespace detail {

enum class WaitKind { None, Pass, Physics, EndOfFrame, Routine };

struct RoutineState {
  std::uint64_t id = 0;
  std::weak_ptr<RoutineState> self;
  std::coroutine_handle<> handle;
  RoutineScheduler* scheduler = nullptr;
  std::shared_ptr<Anchor> owner;
  const Component* ownerComponent = nullptr;
  WaitKind wait = WaitKind::None;
  // Pass waits: a wake time (scaled or unscaled) and/or a condition.
  double wakeTime = 0.0;
  bool unscaled = false;
  bool timed = false;
  std::function<bool()> condition;  // resume when it returns true
  bool running = false;
  bool stopRequested = false;
  bool done = false;
  std::vector<std::shared_ptr<RoutineState>> waiters;
};

}  // namespace detail

// The coroutine type of a routine body.
class Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// A handle to a started routine; empty when nothing was started.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}

  // Still running (not ended in any way).
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  void Reset() { state_.reset(); }
  const std::weak_ptr<detail::RoutineState>& State() const { return state_; }
  bool operator==(const RoutineHandle& o) const {
    return !state_.owner_before(o.state_) && !o.state_.owner_before(state_);
  }

  // Awaiting a handle waits for that routine to end.
  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<detail::RoutineState> state_;
};

struct PassWait {
  bool timed = false;
  bool unscaled = false;
  float seconds = 0.0f;
  std::function<bool()> condition;
  bool await_ready() const;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

struct KindWait {
  detail::WaitKind kind;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

PassWait NextFrame();
PassWait WaitSeconds(float seconds);
PassWait WaitSecondsRealtime(float seconds);
PassWait WaitUntil(std::function<bool()> condition);
PassWait WaitWhile(std::function<bool()> condition);
KindWait NextPhysicsStep();
KindWait EndOfFrame();

// Runs routines; one per engine context.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(class Context& context);
  ~RoutineScheduler();

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAllOwnedBy(const Component& owner);

  // Frame-order entry points.
  void RunPass();
  void RunPhysicsWaiters();
  void RunEndOfFrame();

  // Routines not yet ended.
  std::size_t RunningCount() const;
  // Ends every routine without resuming it (context teardown).
  void Shutdown();

  Context& context() const { return context_; }

  // Used by the wait objects.
  void Park(detail::RoutineState& state, detail::WaitKind kind);
  double Now(bool unscaled) const;

 private:
  void Resume(const std::shared_ptr<detail::RoutineState>& state);
  void Finish(const std::shared_ptr<detail::RoutineState>& state);
  bool Ready(detail::RoutineState& state) const;
  void RunKind(std::vector<std::shared_ptr<detail::RoutineState>>& list, detail::WaitKind kind);

  Context& context_;
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, std::shared_ptr<detail::RoutineState>> all_;
  std::unordered_map<const Component*, std::vector<std::weak_ptr<detail::RoutineState>>> byOwner_;
  std::vector<std::shared_ptr<detail::RoutineState>> pass_;
  std::vector<std::shared_ptr<detail::RoutineState>> physics_;
  std::vector<std::shared_ptr<detail::RoutineState>> endOfFrame_;
  // Scratch of the passes, kept for their storage.
  std::vector<std::shared_ptr<detail::RoutineState>> passBatch_;
  std::vector<std::shared_ptr<detail::RoutineState>> passKeep_;
  std::vector<std::shared_ptr<detail::RoutineState>> kindBatch_;
};

}  // namespace engine
