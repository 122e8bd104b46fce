// Index of this file:
//   [SECTION] TweenBase: stepping, loops, completion, kills and restarts
//   [SECTION] SequenceTween: the time line of children and callbacks
//   [SECTION] TweenRef: handles
//   [SECTION] Sequence: building a time line

#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace detail {

// [SECTION] TweenBase: stepping, loops, completion, kills and restarts

double TweenBase::FullDuration() const {
  // Before the start just the given duration is known. Delay 1, duration 2 and 3 loops make 7.
  const double one = started ? runDuration : duration;
  return delay + one * (loops < 0 ? 1 : loops);
}

double TweenBase::Elapsed() const { return elapsedDelay + runDuration * completedLoops + position; }

bool TweenBase::WatchedAlive() const {
  const auto w = callbacks->watched.lock();
  return w && w->alive;
}

// A restart from a callback leaves the tween alive, so the generation is what shows it: a step
// that began under an older number must stop. A tween whose target died meanwhile is dropped here
// too.
bool TweenBase::Interrupted(std::uint32_t gen) {
  if (!alive || generation != gen) {
    return true;
  }
  if (!TargetAlive()) {
    Drop();
    return true;
  }
  return false;
}

bool TweenBase::Run(std::function<void()> TweenCallbacks::*slot, std::uint32_t gen) {
  if (!Has(slot)) return true;
  // A copy: the callback may replace its own slot.
  const std::function<void()> call = (*callbacks).*slot;
  call();
  return !Interrupted(gen);
}

void TweenBase::RunKill() {
  if (!Has(&TweenCallbacks::onKill)) return;
  const std::function<void()> call = callbacks->onKill;
  call();
}

// Ends the tween without onKill. The new generation stops a step in progress, and the manager
// learns that its list has changed.
void TweenBase::Drop() {
  if (!alive) {
    return;
  }
  alive = false;
  ++generation;
  if (manager != nullptr) manager->MarkDirty();
}

// The two flags are apart because Seek and ChangeEnd can start a tween silently; onStart then
// still runs at the first real step, and once, as its flag is set before the call.
bool TweenBase::EnsureStarted(std::uint32_t gen) {
  if (!started) {
    if (!Startup()) {
      Drop();
      return false;
    }
    started = true;
  }
  if (startCalled) {
    return true;
  }
  startCalled = true;
  return Run(&TweenCallbacks::onStart, gen);
}

void TweenBase::Update(double dt) {
  if (!alive || complete) {
    return;
  }
  if (!TargetAlive()) {
    Drop();
    return;
  }
  const std::uint32_t gen = generation;
  if (!delayDone) {
    elapsedDelay += dt;
    if (!TimeReached(elapsedDelay, delay)) {
      return;
    }
    // Time past the delay goes into the tween: delay 0.5, elapsed 0.4 and a step of 0.25 leave
    // 0.15. The max covers a delay reached within the epsilon.
    dt = std::max(0.0, elapsedDelay - delay);
    elapsedDelay = delay;
    delayDone = true;
  }
  if ((!started || !startCalled) && !EnsureStarted(gen)) {
    return;
  }
  Advance(dt, gen);
}

void TweenBase::Advance(double dt, std::uint32_t gen) {
  // With no length to step through, the remaining counted loops finish here together, while an
  // endless tween finishes one per update.
  if (TimeReached(0.0, runDuration)) {
    const int n = loops < 0 ? 1 : loops - completedLoops;
    for (int i = 0; i < n; ++i) {
      if (!FinishLoop(gen)) return;
    }
    return;
  }
  // One long step may cross several loops: position 0.8 plus 2.5 with a loop of 1 finishes three
  // loops, callbacks included, and rests at 0.3.
  double pos = position + dt;
  while (true) {
    if (!TimeReached(pos, runDuration)) {
      position = pos;
      ApplyAt(pos, completedLoops);
      if (Interrupted(gen)) return;
      Run(&TweenCallbacks::onUpdate, gen);
      return;
    }
    pos = std::max(0.0, pos - runDuration);
    if (!FinishLoop(gen)) return;
  }
}

void TweenBase::AfterApply(std::uint32_t gen) {
  if (Interrupted(gen)) return;
  Run(&TweenCallbacks::onUpdate, gen);
}

// False tells the caller to stop, because the tween finished or was interrupted. The count rises
// before onStepComplete, so that callback sees this loop as done, and before BeginLoop, which
// reads it for the direction.
bool TweenBase::FinishLoop(std::uint32_t gen) {
  position = runDuration;
  ApplyAt(runDuration, completedLoops);
  if (Interrupted(gen)) return false;
  if (!Run(&TweenCallbacks::onUpdate, gen)) return false;
  ++completedLoops;
  if (!Run(&TweenCallbacks::onStepComplete, gen)) return false;
  if (loops >= 0 && completedLoops >= loops) {
    FinishTween(gen);
    return false;
  }
  position = 0.0;
  BeginLoop();
  return !Interrupted(gen);
}

void TweenBase::FinishTween(std::uint32_t gen) {
  complete = true;
  // A restart inside onComplete makes Run return false and so escapes the auto-kill below.
  if (!Run(&TweenCallbacks::onComplete, gen)) {
    return;
  }
  if (autoKill && !nested) {
    alive = false;
    ++generation;
    if (manager != nullptr) manager->MarkDirty();
    RunKill();
  }
}

void TweenBase::AdvanceTo(double t) {
  const double dt = t - Elapsed();
  if (dt < 0.0) {
    Seek(t);
    return;
  }
  // A child not yet started goes on even with a step of 0, so one without length or delay still
  // starts and completes when its mark is reached.
  if (started && startCalled && dt <= 0.0) {
    return;
  }
  Update(dt);
}

void TweenBase::Seek(double t) {
  if (!alive) {
    return;
  }
  if (!TargetAlive()) {
    Drop();
    return;
  }
  if (!started) {
    if (t <= delay || !TargetAlive() || !Startup()) return;
    started = true;
  }
  const double tt = std::max(0.0, t - delay);
  const int maxLoop = loops < 0 ? 0 : loops - 1;
  int loop = maxLoop;
  double pos = runDuration;
  if (!TimeReached(0.0, runDuration)) {
    // With loops of length 2 and a count of 3, time 5 gives loop 2 at 1. Time 6 would give loop 3,
    // so it is held at the end of loop 2; endless loops are held to the first.
    loop = static_cast<int>(std::floor(tt / runDuration));
    pos = tt - runDuration * loop;
    if (loop > maxLoop) {
      loop = maxLoop;
      pos = runDuration;
    }
  }
  completedLoops = loop;
  position = pos;
  complete = false;
  delayDone = t >= delay;
  elapsedDelay = std::min(t, delay);
  ApplyAt(pos, loop);
}

void TweenBase::Complete() {
  if (!alive || complete || nested || completing) {
    return;
  }
  if (!TargetAlive()) {
    Drop();
    return;
  }
  // A callback of this completion asking for it again is already served.
  completing = true;
  CompleteSteps();
  completing = false;
}

// Shows the end of each remaining loop, as a sequence fires its callbacks there, but runs onUpdate
// once and onStepComplete not at all. With 3 loops from the start it shows loops 0, 1 and 2, then
// sets the count to 3.
void TweenBase::CompleteSteps() {
  const std::uint32_t gen = generation;
  delayDone = true;
  elapsedDelay = delay;
  if (!EnsureStarted(gen)) {
    return;
  }
  const int last = loops < 0 ? completedLoops : loops - 1;
  while (true) {
    position = runDuration;
    ApplyAt(runDuration, completedLoops);
    if (Interrupted(gen)) return;
    if (completedLoops >= last) break;
    ++completedLoops;
    BeginLoop();
    if (Interrupted(gen)) return;
  }
  completedLoops = last + 1;
  if (!Run(&TweenCallbacks::onUpdate, gen)) return;
  FinishTween(gen);
}

void TweenBase::Kill(bool withComplete) {
  if (!alive || nested) {
    return;
  }
  if (withComplete && !complete) {
    Complete();
    // Auto-kill has already ended the tween and run onKill, which must not run twice.
    if (!alive) return;
  }
  alive = false;
  ++generation;
  if (manager != nullptr) manager->MarkDirty();
  RunKill();
}

void TweenBase::ResetClock(bool includeDelay) {
  completedLoops = 0;
  position = 0.0;
  complete = false;
  delayDone = !(includeDelay && delay > 0.0);
  elapsedDelay = includeDelay ? 0.0 : delay;
}

void TweenBase::Restart(bool includeDelay) {
  if (!alive || nested) {
    return;
  }
  // Raised first, so a step whose callback asked for the restart stops. started stays set, so the
  // start values are kept.
  ++generation;
  if (!TargetAlive()) {
    Drop();
    return;
  }
  ResetClock(includeDelay);
  paused = false;
  if (started) RewindContent();
}

void TweenBase::Rewind() {
  if (!alive) {
    return;
  }
  ++generation;
  if (!TargetAlive()) {
    Drop();
    return;
  }
  ResetClock(true);
  // A free tween waits at its start for Play; a child follows the clock of its sequence instead.
  if (!nested) paused = true;
  if (started) RewindContent();
}

// [SECTION] SequenceTween: the time line of children and callbacks

bool SequenceTween::CanBuild() const { return alive && !started; }

// Takes a live, unstarted tween that no sequence holds yet. The nested flag makes the manager's
// run pass over it, so it is not stepped twice.
bool SequenceTween::Adopt(const std::shared_ptr<TweenBase>& child) {
  if (!child || !child->alive || child->nested || child->started || child.get() == this) {
    return false;
  }
  child->nested = true;
  child->autoKill = false;
  child->paused = false;
  if (child->loops < 0) child->loops = 1;
  if (child->manager != nullptr) child->manager->MarkDirty();
  return true;
}

void SequenceTween::Shift(double amount) {
  for (Item& item : items) item.start += amount;
  length += amount;
  lastAppendStart += amount;
  duration = length;
}

void SequenceTween::ReleaseCallbacks() {
  for (Item& item : items) {
    item.callback = nullptr;
    if (item.tween) item.tween->ReleaseCallbacks();
  }
  TweenBase::ReleaseCallbacks();
}

bool SequenceTween::Startup() {
  // ApplyAt relies on time order; the stable sort keeps items that share a start in the order they
  // were added.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.start < b.start; });
  runDuration = length;
  // Lies before 0, so a callback placed at 0 still counts as crossed in the first step.
  prev_ = -1.0;
  return true;
}

void SequenceTween::ApplyAt(double pos, int loop) {
  if (!TargetAlive()) return;
  const bool back = loopType == LoopType::Yoyo && (loop & 1) != 0;
  const double local = back ? runDuration - pos : pos;
  const double prev = prev_;
  // Stored before callbacks run, so one that completes the sequence from inside is not fired a
  // second time.
  prev_ = local;
  if (back) {
    // Going backward, children are placed by Seek, which runs no callbacks; last item first, so an
    // earlier item writes a shared value last.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (it->tween) it->tween->Seek(std::clamp(local - it->start, 0.0, it->length));
    }
    return;
  }
  const std::uint32_t gen = generation;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    if (item.tween) {
      if (!TimeReached(local, item.start)) continue;
      item.tween->AdvanceTo(std::clamp(local - item.start, 0.0, item.length));
    } else if (!TimeReached(prev, item.start) && TimeReached(local, item.start)) {
      // Fires on the step that crosses the mark, such as start 1 with prev 0.9 and local 1.1.
      const std::function<void()> call = item.callback;
      if (call) call();
    } else {
      continue;
    }
    if (Interrupted(gen)) return;
  }
}

// completedLoops already counts the finished loop, so an odd count means the next one runs
// backward from the present state; otherwise the children return to their start.
void SequenceTween::BeginLoop() {
  if (loopType == LoopType::Yoyo && (completedLoops & 1) != 0) {
    prev_ = runDuration + 1.0;
    return;
  }
  RewindChildren();
  prev_ = -1.0;
}

void SequenceTween::RewindContent() {
  RewindChildren();
  prev_ = -1.0;
}

// Last first, so the earliest tween writes last: with 0 to 1 followed by 1 to 5, the value goes to
// 1 and then to 0.
void SequenceTween::RewindChildren() {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->tween) it->tween->Rewind();
  }
}

}  // namespace detail

// [SECTION] TweenRef: handles

detail::TweenBase* TweenRef::Live() const {
  detail::TweenBase* c = core_.get();
  if (c == nullptr || !c->alive || c->manager == nullptr) {
    return nullptr;
  }
  // A dead target found through a handle drops the tween now rather than at the next update.
  if (!c->TargetAlive()) {
    c->Drop();
    return nullptr;
  }
  return c;
}

bool TweenRef::IsActive() const { return Live() != nullptr; }

bool TweenRef::IsPlaying() const {
  const auto* c = Live();
  return c != nullptr && !c->paused && !c->complete;
}

// Reads core_, not Live(), so it stays true after an auto-kill.
bool TweenRef::IsComplete() const { return core_ != nullptr && core_->complete; }

float TweenRef::Duration(bool includeLoops) const {
  if (!core_) return 0.0f;
  const double one = core_->started ? core_->runDuration : core_->duration;
  if (!includeLoops) return static_cast<float>(one);
  if (core_->loops < 0) return std::numeric_limits<float>::infinity();
  return static_cast<float>(one * core_->loops);
}

float TweenRef::Elapsed(bool includeLoops) const {
  if (!core_) return 0.0f;
  return static_cast<float>(includeLoops
                                ? core_->runDuration * core_->completedLoops + core_->position
                                : core_->position);
}

int TweenRef::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }

float TweenRef::timeScale() const { return core_ ? core_->timeScale : 0.0f; }

void TweenRef::SetTimeScaleNow(float scale) {
  if (auto* c = Live()) c->timeScale = scale;
}

void TweenRef::Kill(bool complete) {
  if (auto* c = Live()) {
    // Holds the tween through the call, as a callback may clear this handle.
    const auto keep = core_;
    c->Kill(complete);
  }
}

void TweenRef::Complete() {
  if (auto* c = Live()) {
    const auto keep = core_;
    c->Complete();
  }
}

void TweenRef::Pause() {
  if (auto* c = Live()) c->paused = true;
}

void TweenRef::Play() {
  if (auto* c = Live(); c != nullptr && !c->complete) c->paused = false;
}

void TweenRef::TogglePause() {
  if (auto* c = Live()) {
    if (c->paused) {
      Play();
    } else {
      c->paused = true;
    }
  }
}

void TweenRef::Restart(bool includeDelay) {
  if (auto* c = Live()) {
    const auto keep = core_;
    c->Restart(includeDelay);
  }
}

void TweenRef::Rewind() {
  // TweenBase::Rewind accepts children because their sequence calls it, so handles to them are
  // refused here.
  if (auto* c = Live(); c != nullptr && !c->nested) {
    const auto keep = core_;
    c->Rewind();
  }
}

// [SECTION] Sequence: building a time line

detail::SequenceTween* Sequence::Seq() const {
  auto* c = Live();
  if (c == nullptr) return nullptr;
  auto* s = static_cast<detail::SequenceTween*>(c);
  if (!s->CanBuild()) {
    if (s->manager != nullptr) {
      s->manager->context().log().Error("A sequence cannot change once it has started");
    }
    return nullptr;
  }
  return s;
}

void Sequence::Place(double at, const TweenRef& tween, bool isAppend) {
  auto* s = Seq();
  if (s == nullptr || !s->Adopt(tween.Shared())) {
    return;
  }
  at = std::max(0.0, at);
  const double len = tween.Core()->FullDuration();
  s->items.push_back({at, len, tween.Shared(), {}, s->nextSerial++});
  // An item inside the line does not stretch it: with length 5, a 2 second tween at 1 leaves 5,
  // while one at 4 makes 6.
  s->length = std::max(s->length, at + len);
  s->duration = s->length;
  if (isAppend) s->lastAppendStart = at;
}

Sequence& Sequence::Append(const TweenRef& tween) {
  if (auto* s = Seq()) Place(s->length, tween, true);
  return *this;
}

Sequence& Sequence::Join(const TweenRef& tween) {
  // Passing true records the same start again, so further Joins line up with it too.
  if (auto* s = Seq()) Place(s->lastAppendStart, tween, true);
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenRef& tween) {
  Place(atSeconds, tween, false);
  return *this;
}

Sequence& Sequence::Prepend(const TweenRef& tween) {
  auto* s = Seq();
  if (s == nullptr || tween.Core() == nullptr || tween.Core()->nested || tween.Core()->started ||
      !tween.Core()->alive) {
    return *this;
  }
  // The line moves before Place can refuse, hence the tests above: a refused tween would leave a
  // gap at the front.
  s->Shift(tween.Core()->FullDuration());
  Place(0.0, tween, false);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = Seq(); s != nullptr && seconds > 0.0f) {
    // An interval is bare length without an item and leaves lastAppendStart, so a later Join goes
    // beside the last tween, not after the gap.
    s->length += seconds;
    s->duration = s->length;
  }
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = Seq(); s != nullptr && seconds > 0.0f) s->Shift(seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = Seq()) InsertCallback(static_cast<float>(s->length), std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (auto* s = Seq()) {
    const double at = std::max(0.0f, atSeconds);
    s->items.push_back({at, 0.0, nullptr, std::move(fn), s->nextSerial++});
    // A callback past the end stretches the line so that the clock reaches it.
    s->length = std::max(s->length, at);
    s->duration = s->length;
  }
  return *this;
}

}  // namespace engine
