/*
 * Runs coroutines on behalf of components, resuming each one when its wait is over. Start wraps
 * the coroutine in a shared state and runs it to its first wait; awaiting then parks that state in
 * the list for its kind of wait, or among the waiters of another routine. RunPass,
 * RunPhysicsWaiters and RunEndOfFrame drain those lists through Resume. Every normal ending goes
 * through Finish, which frees the coroutine frame and resumes the routines waiting on it, while
 * Shutdown frees all frames without resuming anyone.
 */
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Context.h"

namespace engine {

namespace {
// Float frame times accumulate in double; absorb their rounding so a wait of
// exactly N frames of time ends on the Nth frame.
constexpr double kWakeEpsilon = 1e-6;
}  // namespace

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    // Rethrows the exception being handled so that its text can be read; one not derived from
    // std::exception keeps the default wording.
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (state != nullptr) {
    state->scheduler->context().log().Error("routine ended by an exception: " + what);
    // The frame cannot be destroyed from inside itself, so Resume sees this flag once control
    // returns and finishes the routine.
    state->stopRequested = true;
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) {
      handle_.destroy();
    }
    // Emptying the source leaves one owner per frame, so it is destroyed once.
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) {
    handle_.destroy();
  }
}

bool RoutineHandle::IsRunning() const {
  const auto s = state_.lock();
  return s && !s->done;
}

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::RoutineState* self = h.promise().state;
  const auto target = state_.lock();
  self->wait = detail::WaitKind::Routine;
  if (target) {
    // The waiter sits in no scheduler list; Finish on the target is what resumes it.
    target->waiters.push_back(self->self.lock());
  }
}

bool PassWait::await_ready() const {
  // A timed wait suspends even for zero seconds, so it takes at least until a later pass.
  if (timed) {
    return false;
  }
  // A condition that already holds continues without suspending. With no condition, as from
  // NextFrame, this is false and Ready lets the routine go on the next pass.
  return condition && condition();
}

void PassWait::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  detail::RoutineState& s = *h.promise().state;
  s.timed = timed;
  s.unscaled = unscaled;
  // The deadline counts from the moment of the await, not from when the PassWait was made.
  s.wakeTime = timed ? s.scheduler->Now(unscaled) + static_cast<double>(seconds) : 0.0;
  s.condition = std::move(condition);
  s.scheduler->Park(s, detail::WaitKind::Pass);
}

void KindWait::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  detail::RoutineState& s = *h.promise().state;
  s.scheduler->Park(s, kind);
}

PassWait NextFrame() { return PassWait{}; }

PassWait WaitSeconds(float seconds) {
  PassWait w;
  w.timed = true;
  w.seconds = seconds;
  return w;
}

PassWait WaitSecondsRealtime(float seconds) {
  PassWait w = WaitSeconds(seconds);
  w.unscaled = true;
  return w;
}

PassWait WaitUntil(std::function<bool()> condition) {
  PassWait w;
  w.condition = std::move(condition);
  return w;
}

PassWait WaitWhile(std::function<bool()> condition) {
  PassWait w;
  w.condition = [c = std::move(condition)] { return !c(); };
  return w;
}

KindWait NextPhysicsStep() { return KindWait{detail::WaitKind::Physics}; }
KindWait EndOfFrame() { return KindWait{detail::WaitKind::EndOfFrame}; }

RoutineScheduler::RoutineScheduler(Context& context) : context_(context) {}

RoutineScheduler::~RoutineScheduler() { Shutdown(); }

double RoutineScheduler::Now(bool unscaled) const {
  return unscaled ? context_.time().unscaledTime() : context_.time().time();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (owner.IsDestroyed() || !owner.gameObject().activeInHierarchy()) {
    context_.log().Error("Routine couldn't be started because the game object '" + owner.name() +
                         "' is inactive!");
    return {};
  }
  auto h = routine.Release();
  if (!h) {
    return {};
  }
  Context::Running running(context_);
  auto state = std::make_shared<detail::RoutineState>();
  state->id = nextId_++;
  state->self = state;
  state->handle = h;
  state->scheduler = this;
  // Holding the anchor lets Resume check on the owner even after the owner has been freed.
  state->owner = owner.Anchor();
  state->ownerComponent = &owner;
  h.promise().state = state.get();
  all_.emplace(state->id, state);
  auto& owned = byOwner_[&owner];
  // Finished routines leave expired entries behind; pruning them here keeps a long-lived owner's
  // list from growing with each start.
  std::erase_if(owned, [](const auto& w) { return w.expired(); });
  owned.push_back(state);
  RoutineHandle handle(state);
  // Runs to the first wait immediately and may even finish, so the state has to be registered
  // before this, as Finish erases it by id.
  Resume(state);
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  const auto s = handle.State().lock();
  if (!s || s->done) {
    return;
  }
  Context::Running running(context_);
  // Destroying a coroutine that is executing is undefined, so a routine stopping itself is only
  // flagged; Resume finishes it at its next suspension.
  if (s->running) {
    s->stopRequested = true;
    return;
  }
  Finish(s);
}

void RoutineScheduler::StopAllOwnedBy(const Component& owner) {
  if (byOwner_.empty()) {
    return;
  }
  auto it = byOwner_.find(&owner);
  if (it == byOwner_.end()) {
    return;
  }
  // The list is taken out of the map first, because stopping a routine can resume its waiters, and
  // those may start routines that change byOwner_.
  const auto owned = std::move(it->second);
  byOwner_.erase(it);
  for (const auto& w : owned) {
    Stop(RoutineHandle(w));
  }
}

void RoutineScheduler::Park(detail::RoutineState& state, detail::WaitKind kind) {
  state.wait = kind;
  auto self = state.self.lock();
  switch (kind) {
    case detail::WaitKind::Pass:
      pass_.push_back(std::move(self));
      break;
    case detail::WaitKind::Physics:
      physics_.push_back(std::move(self));
      break;
    case detail::WaitKind::EndOfFrame:
      endOfFrame_.push_back(std::move(self));
      break;
    case detail::WaitKind::Routine:
    case detail::WaitKind::None:
      break;
  }
}

void RoutineScheduler::Resume(const std::shared_ptr<detail::RoutineState>& s) {
  if (s->done) {
    return;
  }
  // A routine whose owner has been freed or marked destroyed is ended without running again.
  if (s->owner->object == nullptr || s->owner->destroyed) {
    Finish(s);
    return;
  }
  s->wait = detail::WaitKind::None;
  s->running = true;
  s->handle.resume();
  s->running = false;
  if (s->handle.done() || s->stopRequested) {
    Finish(s);
  }
}

void RoutineScheduler::Finish(const std::shared_ptr<detail::RoutineState>& s) {
  if (s->done) {
    return;
  }
  // Set before the frame is destroyed: destructors of its locals may call Stop, which then returns
  // early.
  s->done = true;
  s->wait = detail::WaitKind::None;
  s->condition = nullptr;
  if (s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
  // Erasing from all_ may drop the last other reference, and the state is still used below.
  const auto keepAlive = s;
  all_.erase(s->id);
  const auto waiters = std::move(s->waiters);
  s->waiters.clear();
  for (const auto& w : waiters) {
    // A waiter may have been stopped in the meantime. The rest resume right here, before Finish
    // returns.
    if (w && !w->done && w->wait == detail::WaitKind::Routine) {
      Resume(w);
    }
  }
}

bool RoutineScheduler::Ready(detail::RoutineState& s) const {
  if (s.timed) {
    // With a deadline of 0.5, a clock at 0.4999995 already counts as due.
    return Now(s.unscaled) + kWakeEpsilon >= s.wakeTime;
  }
  return !s.condition || s.condition();
}

void RoutineScheduler::RunPass() {
  // The walk, the routines that keep waiting and the list itself trade
  // storage, so a steady pass allocates nothing.
  auto& batch = passBatch_;
  // After the swap pass_ is empty, so waits begun during this walk collect there for the next
  // pass; otherwise a loop on NextFrame would never let the pass end.
  batch.swap(pass_);
  auto& keep = passKeep_;
  for (const auto& s : batch) {
    // Entries are not removed when a routine is stopped, so stale ones are skipped here.
    if (s->done || s->wait != detail::WaitKind::Pass) {
      continue;
    }
    if (Ready(*s)) {
      Resume(s);
    } else {
      keep.push_back(s);
    }
  }
  batch.clear();
  // Those still waiting keep their place ahead of waits begun in this pass.
  keep.insert(keep.end(), pass_.begin(), pass_.end());
  pass_.swap(keep);
  keep.clear();
}

void RoutineScheduler::RunKind(std::vector<std::shared_ptr<detail::RoutineState>>& list,
                               detail::WaitKind kind) {
  auto& batch = kindBatch_;
  // As in RunPass, new waits of this kind go to the emptied list and run next time. The batch is
  // shared by both kinds and has to be empty on entry.
  batch.swap(list);
  for (const auto& s : batch) {
    if (!s->done && s->wait == kind) {
      Resume(s);
    }
  }
  batch.clear();
}

void RoutineScheduler::RunPhysicsWaiters() { RunKind(physics_, detail::WaitKind::Physics); }

void RoutineScheduler::RunEndOfFrame() { RunKind(endOfFrame_, detail::WaitKind::EndOfFrame); }

std::size_t RoutineScheduler::RunningCount() const { return all_.size(); }

void RoutineScheduler::Shutdown() {
  // Moved out first, so code run by destructors in the frames cannot disturb this loop by changing
  // all_.
  auto all = std::move(all_);
  all_.clear();
  for (auto& [id, s] : all) {
    s->done = true;
    if (s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
    // Waiters hold shared references to other states; clearing them releases those without
    // resuming anyone.
    s->waiters.clear();
  }
  pass_.clear();
  physics_.clear();
  endOfFrame_.clear();
  byOwner_.clear();
}

}  // namespace engine
