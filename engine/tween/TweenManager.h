// The tween service of one context: makes tweens and sequences and steps them
// in the frame (FrameTweens), late (LateTweens) and physics-step
// (PhysicsTweens) phases, each in creation order. See Tween.h for the rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Reflect.h"

namespace engine {

class TweenManager;

enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };
enum class UpdateType : std::uint8_t { Frame, Late, Physics };

class TweenRef;
class Sequence;
template <class T>
class Tweener;

namespace detail {
class TweenBase;
template <class T>
class ValueTween;
struct TweenEntry;
// Steps the entries of a list from `i` on that share this function (tweens of
// one kind), up to `n`; returns where it stopped.
using TweenRunFn = std::size_t (*)(TweenManager& manager, std::vector<TweenEntry>& list,
                                   std::size_t i, std::size_t n, double scaled, double unscaled);
// A tween in one of the manager's lists; `serial` tells whether it is the
// tween's current place.
struct TweenEntry {
  std::shared_ptr<TweenBase> tween;
  TweenRunFn run;
  std::uint32_t serial;
};
}  // namespace detail

class TweenManager : public Service {
 public:
  explicit TweenManager(Context& context);
  ~TweenManager() override;

  static TweenManager& Of(Context& context) { return context.Get<TweenManager>(); }

  // A tween of a value through a getter and a setter.
  template <class T>
  Tweener<T> To(std::function<T()> getter, std::function<void(const T&)> setter, const T& end,
                float duration);
  // The same, dying with `target`.
  template <class T>
  Tweener<T> To(const Object& target, std::function<T()> getter,
                std::function<void(const T&)> setter, const T& end, float duration);
  Sequence MakeSequence();

  // Every tween (not inside a sequence) whose target is `target`.
  int Kill(const Object& target, bool complete = false);
  int Complete(const Object& target);
  int Pause(const Object& target);
  int Play(const Object& target);
  int Restart(const Object& target);
  int KillAll(bool complete = false);
  bool IsTweening(const Object& target) const;
  std::vector<TweenRef> TweensOf(const Object& target) const;
  // Live tweens the manager steps (for tests).
  std::size_t ActiveCount() const;

  // Plumbing for handles and sequences.
  void Adopt(std::shared_ptr<detail::TweenBase> tween);
  void Reschedule(const std::shared_ptr<detail::TweenBase>& tween);
  void MarkDirty() { dirty_ = true; }
  Context& context() const { return context_; }

 private:
  using Entry = detail::TweenEntry;
  void Step(UpdateType type);
  template <class F>
  int ForTarget(const Object& target, F&& fn);
  static bool Stale(const Entry& e);
  // A dead tween leaving a list: its callbacks go, breaking any cycle
  // through a handle they hold.
  static void LetGo(detail::TweenBase& tween);
  void Insert(int list, const std::shared_ptr<detail::TweenBase>& tween);

  Context& context_;
  std::vector<Entry> lists_[3];
  std::vector<std::shared_ptr<detail::TweenBase>> moved_[3];
  int hooks_[3] = {0, 0, 0};
  std::uint64_t nextOrder_ = 0;
  int stepping_ = -1;
  bool dirty_ = false;
};

template <class T>
Tweener<T> TweenManager::To(std::function<T()> getter, std::function<void(const T&)> setter,
                            const T& end, float duration) {
  auto core = std::make_shared<detail::ValueTween<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->endValue = end;
  core->duration = duration > 0.0f ? duration : 0.0;
  Adopt(core);
  return Tweener<T>(std::move(core));
}

template <class T>
Tweener<T> TweenManager::To(const Object& target, std::function<T()> getter,
                            std::function<void(const T&)> setter, const T& end, float duration) {
  Tweener<T> t = To<T>(std::move(getter), std::move(setter), end, duration);
  t.SetTarget(target);
  return t;
}

}  // namespace engine

#include "engine/tween/Tween.h"

// Names in data files.
template <>
struct engine::EnumNames<engine::LoopType> {
  static constexpr EnumName<LoopType> values[] = {{LoopType::Restart, "Restart"},
                                                  {LoopType::Yoyo, "Yoyo"},
                                                  {LoopType::Incremental, "Incremental"}};
};

template <>
struct engine::EnumNames<engine::UpdateType> {
  static constexpr EnumName<UpdateType> values[] = {
      {UpdateType::Frame, "Frame"}, {UpdateType::Late, "Late"}, {UpdateType::Physics, "Physics"}};
};
