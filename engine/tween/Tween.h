// Tweens: values moved over time through a getter and a setter, sequences of
// tweens, intervals and callbacks, stepped by the TweenManager service.
//
// Timing rules:
//  - A tween starts on the first update of its update type after it is made
//    (never inside the call that made it), and reads its start value then. A
//    duration of 0 completes at that first update. A delayed tween reads its
//    start value when the delay has run out, so it begins from wherever the
//    value is by then. The first update already advances by its step.
//  - Speed-based tweens read "duration" as units per second and turn it into
//    a duration at start (distance / speed; a speed of 0 or less completes at
//    once). Distance: |change| for numbers, the length of the change for
//    vectors and colours, degrees for rotations, the length of a path.
//  - Update types: frame (default), late, physics step; scaled time unless
//    told otherwise. Tweens of one update type step in creation order, so the
//    later of two on one value writes last (a tween moved to another update
//    type keeps its place by creation).
//  - Loops: a count or -1 for endless; restart, yoyo or incremental. A loop of
//    zero length runs once per update when endless (so it never spins), and
//    all its loops at once when counted.
//  - A tween with a target dies with its target: once the target is destroyed
//    the tween is dropped without calling its setter or any callback (OnKill
//    included).
//  - `Kill(false)` runs no completion; `Kill(true)` jumps to the end (the end
//    of the current loop for endless loops) and completes. Killing,
//    restarting, completing or making tweens from inside any callback is safe:
//    the step that ran the callback stops at once and never undoes the change;
//    a completion asked for again from inside itself is already under way.
//  - Handles are safe values: a handle to a killed tween (or an empty one)
//    does nothing and reads as inactive, also after its context is gone.
//  - Auto-kill off keeps a tween after it completes (paused at its end), to be
//    restarted, possibly with a new end value whose start snaps to the present
//    value (`ChangeEndValue`). OnStart runs once, at the first start.
//  - A sequence places tweens, intervals and callbacks on one time line.
//    Tweens put into a sequence are stepped by it alone (they never auto-kill
//    there, and kills on them are refused: kill the sequence); their own
//    delays and loops count within it (endless loops count as one;
//    speed-based children are placed by their given duration). Callbacks run
//    when the time line passes them going forward and stay silent on a
//    backward yoyo loop; incremental sequence loops restart. Each restart
//    loop rewinds the children, last first. Building a sequence after it has
//    started is refused with an error line.
//
// Index of this file:
//   [SECTION] TweenBase: the stepping state every tween shares
//   [SECTION] Value tweens: blending per value type and ValueTween
//   [SECTION] SequenceTween: a time line of children and callbacks
//   [SECTION] Handles: TweenRef, the fluent options, Tween, Tweener, Sequence
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace detail {

// [SECTION] TweenBase: the stepping state every tween shares

// Time slack when comparing accumulated step times with a duration, so that
// 50 physics steps of 0.02 s complete a 1 s tween.
inline constexpr double kTimeEpsilon = 1e-5;

// The one rule for "the clock has reached this mark": completions, delays and
// the start of items on a sequence's time line all use it, so a callback
// placed where a tween ends runs in the same step.
inline bool TimeReached(double now, double mark) { return mark <= now + kTimeEpsilon; }

class TweenBase;

// Callbacks (and the rare link to a tween this one drives) live apart from
// the stepping state, made on first use, so the state of many tweens stays
// compact in memory.
struct TweenCallbacks {
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  std::function<void()> onStepComplete;
  std::function<void()> onComplete;
  std::function<void()> onKill;
  // Another tween this one drives (a time-scale tween): it dies with it.
  std::weak_ptr<TweenBase> watched;
};

class TweenBase {
 public:
  virtual ~TweenBase() = default;

  // Settings and bookkeeping.
  TweenManager* manager = nullptr;  // null once the manager is gone
  double duration = 0.0;            // as given (a speed when speed-based)
  double delay = 0.0;
  double elapsedDelay = 0.0;
  std::uint64_t order = 0;  // creation order
  std::uint32_t mergedSerial = 0;
  int loops = 1;  // -1: endless
  UpdateType updateType = UpdateType::Frame;
  bool completing = false;
  bool autoKill = true;
  bool speedBased = false;
  bool relative = false;

  // What every step reads, from the second cache line on; a value tween's
  // setter and values follow, so a step reads two lines of one tween.
  double position = 0.0;     // within the current loop
  double runDuration = 0.0;  // one loop, resolved at start
  double inverseDuration = 0.0;
  float timeScale = 1.0f;
  std::uint32_t generation = 0;  // bumped by kills, restarts and rewinds
  std::uint32_t listSerial = 0;  // which manager list entry is current
  int completedLoops = 0;
  float overshoot = kDefaultOvershoot;
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool alive = true;
  bool paused = false;
  bool complete = false;
  bool started = false;  // start values read
  bool startCalled = false;
  bool delayDone = false;
  bool nested = false;  // stepped by a sequence
  bool ignoreTimeScale = false;
  bool watching = false;  // `callbacks->watched` is set
  std::shared_ptr<Anchor> target;
  std::unique_ptr<TweenCallbacks> callbacks;

  TweenCallbacks& Callbacks() {
    if (!callbacks) callbacks = std::make_unique<TweenCallbacks>();
    return *callbacks;
  }
  bool Has(std::function<void()> TweenCallbacks::*slot) const {
    return callbacks && static_cast<bool>((*callbacks).*slot);
  }

  [[gnu::always_inline]] bool TargetAlive() const {
    if (target && (target->object == nullptr || target->destroyed)) return false;
    if (!watching) return true;
    return callbacks && !callbacks->watched.expired() && WatchedAlive();
  }
  void Watch(const std::shared_ptr<TweenBase>& other) {
    Callbacks().watched = other;
    watching = true;
  }
  bool IsInfinite() const { return loops < 0; }
  // Delay plus every loop (one loop when endless), as a sequence lays it out.
  double FullDuration() const;
  // Time run so far, delay included.
  double Elapsed() const;

  // How the manager steps tweens of this kind.
  virtual TweenRunFn Runner() const;

  // Steps by `dt` seconds (already scaled by the clock, not by timeScale).
  void Update(double dt);
  // The same, with the common case (running, mid-loop) inline; `apply`
  // shows the value (ApplyAt, or a value tween's own without a virtual call).
  template <class Apply>
  void Step(double dt, Apply&& apply) {
    if (started && startCalled && delayDone && !complete && alive) {
      const double pos = position + dt;
      if (!TimeReached(pos, runDuration)) {
        const std::uint32_t gen = generation;
        position = pos;
        apply(pos, completedLoops);
        if (callbacks || generation != gen || !alive || !TargetAlive()) AfterApply(gen);
        return;
      }
    }
    Update(dt);
  }
  void Step(double dt) {
    Step(dt, [this](double pos, int loop) { ApplyAt(pos, loop); });
  }
  // Steps a child of a sequence to `t` seconds from its own beginning.
  void AdvanceTo(double t);
  // Shows the state at `t` seconds from the beginning with no callbacks.
  void Seek(double t);
  void Kill(bool complete);
  void Complete();
  void CompleteSteps();
  void Restart(bool includeDelay);
  // Back to the beginning without playing or pausing (values at their start).
  void Rewind();
  // Dropped for good: no further setter or callback.
  void Drop();
  // Lets go of the callbacks of a dead tween, so one that holds the tween's
  // own handle does not keep it alive. Only the manager calls it, outside any
  // running callback.
  virtual void ReleaseCallbacks() { callbacks.reset(); }
  void ResetClock(bool includeDelay);

 protected:
  bool WatchedAlive() const;
  // Reads start values and resolves the duration; false when it cannot.
  virtual bool Startup() = 0;
  // Shows the value at `pos` seconds into loop `loop`.
  virtual void ApplyAt(double pos, int loop) = 0;
  // A new loop begins (sequences rewind their children here).
  virtual void BeginLoop() {}
  // Back to the start of the first loop (sequences rewind children).
  virtual void RewindContent() { ApplyAt(0.0, 0); }

  bool Interrupted(std::uint32_t gen);
  // Runs a callback if set; false when the tween was interrupted by it.
  bool Run(std::function<void()> TweenCallbacks::*slot, std::uint32_t gen);
  void RunKill();
  void AfterApply(std::uint32_t gen);
  void Advance(double dt, std::uint32_t gen);
  bool FinishLoop(std::uint32_t gen);
  void FinishTween(std::uint32_t gen);
  bool EnsureStarted(std::uint32_t gen);
};

// Steps runs of one kind of tween in list order (see TweenRunFn): value
// tweens of one type, and of one ease when `kEase` names one (an entry whose
// tween changed its ease moves to that ease's runs). Entries are read by
// index, as callbacks may add tweens to the list.
inline constexpr std::size_t kTweenPrefetchAhead = 16;
inline constexpr int kAnyEase = -1;
template <class Kind, int kEase = kAnyEase>
std::size_t RunTweens(TweenManager& manager, std::vector<TweenEntry>& list, std::size_t i,
                      std::size_t n, double scaled, double unscaled) {
  for (; i < n && list[i].run == &RunTweens<Kind, kEase>; ++i) {
    if (i + kTweenPrefetchAhead < n) {
      // A step reads a tween's second and third cache lines.
      const char* ahead = reinterpret_cast<const char*>(list[i + kTweenPrefetchAhead].tween.get());
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    TweenBase* t = list[i].tween.get();
    if (!t->alive || t->nested || t->listSerial != list[i].serial) {
      manager.MarkDirty();
      continue;
    }
    if (t->paused || t->complete) continue;
    const double dt = (t->ignoreTimeScale ? unscaled : scaled) * static_cast<double>(t->timeScale);
    if constexpr (std::is_same_v<Kind, TweenBase>) {
      t->Step(dt);
    } else if constexpr (kEase == kAnyEase) {
      static_cast<Kind*>(t)->StepValue(dt);
    } else if (t->ease == static_cast<Ease>(kEase)) {
      static_cast<Kind*>(t)->template StepEased<kEase>(dt);
    } else {
      list[i].run = t->Runner();
      static_cast<Kind*>(t)->StepValue(dt);
    }
  }
  return i;
}

inline TweenRunFn TweenBase::Runner() const { return &RunTweens<TweenBase>; }

// [SECTION] Value tweens: blending per value type and ValueTween

// Blending rules per value type.
template <class T>
struct TweenTraits {
  static T Change(const T& from, const T& to) { return to - from; }
  static T Add(const T& a, const T& b) { return a + b; }
  static T At(const T& start, const T& change, float e) { return start + change * e; }
  static float Distance(const T& change) { return glm::length(change); }
};
template <>
struct TweenTraits<float> {
  static float Change(float from, float to) { return to - from; }
  static float Add(float a, float b) { return a + b; }
  static float At(float start, float change, float e) { return start + change * e; }
  static float Distance(float change) { return std::fabs(change); }
};
template <>
struct TweenTraits<int> {
  static int Change(int from, int to) { return to - from; }
  static int Add(int a, int b) { return a + b; }
  static int At(int start, int change, float e) {
    return static_cast<int>(
        std::lround(static_cast<double>(start) + static_cast<double>(change) * e));
  }
  static float Distance(int change) { return static_cast<float>(std::abs(change)); }
};
template <>
struct TweenTraits<Color> {
  static Color Change(const Color& a, const Color& b) {
    return {b.r - a.r, b.g - a.g, b.b - a.b, b.a - a.a};
  }
  static Color Add(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
  }
  static Color At(const Color& s, const Color& c, float e) {
    return {s.r + c.r * e, s.g + c.g * e, s.b + c.b * e, s.a + c.a * e};
  }
  static float Distance(const Color& c) {
    return std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a);
  }
};

// Rotations blend the shortest way; relative ones turn by the amount
// (composed after the start), and their speed is in degrees per second. The
// "change" of a rotation is its end.
template <>
struct TweenTraits<Quaternion> {
  static Quaternion Change(const Quaternion&, const Quaternion& to) { return to; }
  static Quaternion Add(const Quaternion& a, const Quaternion& b) { return a * b; }
  static Quaternion At(const Quaternion& start, const Quaternion& end, float e) {
    const Quaternion to = glm::dot(start, end) < 0.0f ? -end : end;
    return glm::normalize(glm::slerp(start, to, e));
  }
};

template <class T>
float TweenDistance(const T& start, const T& change) {
  if constexpr (std::is_same_v<T, Quaternion>) {
    return math::Angle(start, change);
  } else {
    (void)start;
    return TweenTraits<T>::Distance(change);
  }
}

// A value tween through a getter and a setter.
template <class T>
class alignas(64) ValueTween final : public TweenBase {
 public:
  using Traits = TweenTraits<T>;
  std::function<void(const T&)> setter;
  T start{};
  T change{};
  T end{};
  T endValue{};  // as given: the end, or the amount when relative
  std::function<T()> getter;

  TweenRunFn Runner() const override {
    const auto e = static_cast<std::size_t>(ease);
    return e < kEaseCount ? kRunners[e] : &RunTweens<ValueTween>;
  }
  // The common step, with no virtual call and the ease inlined: any ease,
  // or the one named.
  [[gnu::always_inline]] void StepValue(double dt) {
    Step(dt, [this](double pos, int loop) {
      Show(pos, loop, [this](float t) { return EaseValue(ease, t, overshoot); });
    });
  }
  template <int kEase>
  [[gnu::always_inline]] void StepEased(double dt) {
    Step(dt, [this](double pos, int loop) {
      Show(pos, loop,
           [this](float t) { return EaseValue(static_cast<Ease>(kEase), t, overshoot); });
    });
  }

  void ChangeEnd(const T& value, bool snapStart) {
    endValue = value;
    if (snapStart || !started) {
      if (!TargetAlive()) return;
      start = getter();
    }
    Resolve();
    started = true;
    position = 0.0;
    completedLoops = 0;
    complete = false;
  }
  void ChangeStart(const T& value) {
    start = value;
    Resolve();
    started = true;
  }

 protected:
  bool Startup() override {
    if (!TargetAlive()) return false;
    start = getter();
    Resolve();
    return true;
  }
  void ApplyAt(double pos, int loop) override {
    Show(pos, loop, [this](float t) { return EaseValue(ease, t, overshoot); });
  }

 private:
  template <std::size_t... I>
  static constexpr std::array<TweenRunFn, sizeof...(I)> Runners(std::index_sequence<I...>) {
    return {&RunTweens<ValueTween, static_cast<int>(I)>...};
  }
  static constexpr std::array<TweenRunFn, kEaseCount> kRunners =
      Runners(std::make_index_sequence<kEaseCount>{});

  template <class EaseAt>
  [[gnu::always_inline]] void Show(double pos, int loop, EaseAt&& easeAt) {
    double t = pos < runDuration ? pos * inverseDuration : 1.0;
    if (loopType == LoopType::Yoyo && (loop & 1) != 0) t = 1.0 - t;
    float e = easeAt(static_cast<float>(t));
    if (loopType == LoopType::Incremental) e += static_cast<float>(loop);
    if (TargetAlive()) setter(Traits::At(start, change, e));
  }

  void Resolve() {
    end = relative ? Traits::Add(start, endValue) : endValue;
    change = Traits::Change(start, end);
    runDuration =
        speedBased ? (duration > 0.0 ? TweenDistance(start, change) / duration : 0.0) : duration;
    inverseDuration = runDuration > 0.0 ? 1.0 / runDuration : 0.0;
  }
};

// [SECTION] SequenceTween: a time line of children and callbacks

class SequenceTween final : public TweenBase {
 public:
  struct Item {
    double start = 0.0;
    double length = 0.0;
    std::shared_ptr<TweenBase> tween;  // or a callback
    std::function<void()> callback;
    std::uint64_t serial = 0;
  };
  std::vector<Item> items;
  double lastAppendStart = 0.0;
  double length = 0.0;
  std::uint64_t nextSerial = 0;

  bool CanBuild() const;
  bool Adopt(const std::shared_ptr<TweenBase>& child);
  void Shift(double amount);
  void ReleaseCallbacks() override;

 protected:
  bool Startup() override;
  void ApplyAt(double pos, int loop) override;
  void BeginLoop() override;
  void RewindContent() override;

 private:
  void RewindChildren();
  double prev_ = -1.0;  // last position shown in this loop; -1 before the first
};

}  // namespace detail

// [SECTION] Handles: TweenRef, the fluent options, Tween, Tweener, Sequence

// A handle to a tween. Copies share the tween; an empty or dead handle is
// harmless. `Tween`, `Tweener<T>` and `Sequence` add the fluent setters.
class TweenRef {
 public:
  TweenRef() = default;
  explicit TweenRef(std::shared_ptr<detail::TweenBase> core) : core_(std::move(core)) {}

  // Alive: not killed, not dropped with its target, and its manager exists.
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsValid() const { return core_ != nullptr; }
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const;
  float timeScale() const;
  void SetTimeScaleNow(float scale);

  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();
  void TogglePause();
  void Restart(bool includeDelay = true);
  void Rewind();

  detail::TweenBase* Core() const { return core_.get(); }
  const std::shared_ptr<detail::TweenBase>& Shared() const { return core_; }
  bool operator==(const TweenRef& other) const { return core_ == other.core_; }

 protected:
  detail::TweenBase* Live() const;
  std::shared_ptr<detail::TweenBase> core_;
};

// Fluent setters shared by every handle type.
template <class Self>
class TweenOptions : public TweenRef {
 public:
  using TweenRef::TweenRef;

  Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot) {
    if (auto* c = Live()) {
      c->ease = ease;
      c->overshoot = overshoot;
    }
    return self();
  }
  Self& SetDelay(float seconds) {
    if (auto* c = Live(); c && !c->started) {
      c->delay = seconds > 0.0f ? seconds : 0.0;
      c->delayDone = false;
      c->elapsedDelay = 0.0;
    }
    return self();
  }
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    if (auto* c = Live()) {
      c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
      c->loopType = type;
    }
    return self();
  }
  Self& SetSpeedBased(bool on = true) {
    if (auto* c = Live(); c && !c->started) c->speedBased = on;
    return self();
  }
  Self& SetRelative(bool on = true) {
    if (auto* c = Live(); c && !c->started) c->relative = on;
    return self();
  }
  Self& SetAutoKill(bool on) {
    if (auto* c = Live(); c && !c->nested) c->autoKill = on;
    return self();
  }
  Self& SetTimeScale(float scale) {
    SetTimeScaleNow(scale);
    return self();
  }
  Self& SetTarget(const Object& target) {
    if (auto* c = Live()) c->target = target.Anchor();
    return self();
  }
  Self& SetUpdate(UpdateType type, bool ignoreTimeScale = false) {
    if (auto* c = Live()) {
      c->ignoreTimeScale = ignoreTimeScale;
      if (c->updateType != type) {
        c->updateType = type;
        if (c->manager != nullptr && !c->nested) c->manager->Reschedule(core_);
      }
    }
    return self();
  }
  Self& SetPaused(bool paused) {
    if (auto* c = Live()) c->paused = paused;
    return self();
  }
  Self& OnStart(std::function<void()> fn) {
    return Set(&detail::TweenCallbacks::onStart, std::move(fn));
  }
  Self& OnUpdate(std::function<void()> fn) {
    return Set(&detail::TweenCallbacks::onUpdate, std::move(fn));
  }
  Self& OnStepComplete(std::function<void()> fn) {
    return Set(&detail::TweenCallbacks::onStepComplete, std::move(fn));
  }
  Self& OnComplete(std::function<void()> fn) {
    return Set(&detail::TweenCallbacks::onComplete, std::move(fn));
  }
  Self& OnKill(std::function<void()> fn) {
    return Set(&detail::TweenCallbacks::onKill, std::move(fn));
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  Self& Set(std::function<void()> detail::TweenCallbacks::*slot, std::function<void()> fn) {
    if (auto* c = Live()) c->Callbacks().*slot = std::move(fn);
    return self();
  }
};

// Any tween.
class Tween : public TweenOptions<Tween> {
 public:
  Tween() = default;
  Tween(const TweenRef& other)  // NOLINT(google-explicit-constructor)
      : TweenOptions<Tween>(other.Shared()) {}
  using TweenOptions<Tween>::TweenOptions;
};

// A value tween of T.
template <class T>
class Tweener : public TweenOptions<Tweener<T>> {
 public:
  Tweener() = default;
  explicit Tweener(std::shared_ptr<detail::ValueTween<T>> core)
      : TweenOptions<Tweener<T>>(std::move(core)) {}

  // New end value; with `snapStartValue` the start becomes the present value.
  // The tween goes back to its first loop but keeps its play state (restart
  // it to run again after a completion).
  Tweener& ChangeEndValue(const T& value, bool snapStartValue = true) {
    if (auto* c = Value()) c->ChangeEnd(value, snapStartValue);
    return *this;
  }
  Tweener& ChangeStartValue(const T& value) {
    if (auto* c = Value()) c->ChangeStart(value);
    return *this;
  }
  T StartValue() const { return Value() ? Value()->start : T{}; }
  T EndValue() const { return Value() ? Value()->end : T{}; }

 private:
  detail::ValueTween<T>* Value() const {
    return this->Live() ? static_cast<detail::ValueTween<T>*>(this->Live()) : nullptr;
  }
};

// A time line of tweens, intervals and callbacks.
class Sequence : public TweenOptions<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::SequenceTween> core)
      : TweenOptions<Sequence>(std::move(core)) {}

  // At the end of the time line.
  Sequence& Append(const TweenRef& tween);
  // At the start of the last appended item (the beginning when none).
  Sequence& Join(const TweenRef& tween);
  Sequence& Insert(float atSeconds, const TweenRef& tween);
  Sequence& Prepend(const TweenRef& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  detail::SequenceTween* Seq() const;
  void Place(double at, const TweenRef& tween, bool isAppend);
};

}  // namespace engine
