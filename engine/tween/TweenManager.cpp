/*
 * Keeps one list of tweens per update type and steps each from its own context hook. Entries are
 * sorted by creation order and carry the serial their tween had when listed; moving a tween raises
 * its serial, which turns the old entry stale instead of erasing it at once. Moves into the list
 * being stepped wait in `moved_` until that list's next step. Bulk calls by target gather matches
 * from both places, then act on them in creation order.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/tween/Tween.h"

namespace engine {

TweenManager::TweenManager(Context& context) : context_(context) {
  hooks_[0] = context.AddHook(Phase::FrameTweens, [this] { Step(UpdateType::Frame); });
  hooks_[1] = context.AddHook(Phase::LateTweens, [this] { Step(UpdateType::Late); });
  hooks_[2] = context.AddHook(Phase::PhysicsTweens, [this] { Step(UpdateType::Physics); });
}

TweenManager::~TweenManager() {
  // The hooks capture `this`, so they go before anything else is torn down.
  for (int id : hooks_) context_.RemoveHook(id);
  // Handles may outlive the manager (static fields): they read as dead.
  auto orphan = [](detail::TweenBase& t) {
    t.manager = nullptr;
    t.alive = false;
    t.ReleaseCallbacks();
  };
  for (int k = 0; k < 3; ++k) {
    for (auto& e : lists_[k]) orphan(*e.tween);
    for (auto& t : moved_[k]) orphan(*t);
  }
}

void TweenManager::LetGo(detail::TweenBase& tween) {
  // Stale entries may also belong to tweens that were moved or nested and are still alive; those
  // keep their callbacks.
  if (!tween.alive) tween.ReleaseCallbacks();
}

Sequence TweenManager::MakeSequence() {
  auto core = std::make_shared<detail::SequenceTween>();
  Adopt(core);
  return Sequence(std::move(core));
}

void TweenManager::Adopt(std::shared_ptr<detail::TweenBase> tween) {
  tween->manager = this;
  tween->order = nextOrder_++;
  ++tween->listSerial;
  // Equal serials mean the tween is in a list; a difference marks it as waiting in `moved_`.
  tween->mergedSerial = tween->listSerial;
  auto& list = lists_[static_cast<int>(tween->updateType)];
  const std::uint32_t serial = tween->listSerial;
  const detail::TweenRunFn run = tween->Runner();
  // The newest order is the highest, so appending keeps the list sorted.
  list.push_back({std::move(tween), run, serial});
}

void TweenManager::Reschedule(const std::shared_ptr<detail::TweenBase>& tween) {
  // Outdates the existing entry: with serial 1 listed, the tween now holds 2, and Stale rejects
  // the old entry.
  ++tween->listSerial;
  dirty_ = true;
  const int k = static_cast<int>(tween->updateType);
  if (k == stepping_) {
    // Merged when that list steps next, so the walk in progress is undisturbed.
    moved_[k].push_back(tween);
    return;
  }
  Insert(k, tween);
}

void TweenManager::Insert(int k, const std::shared_ptr<detail::TweenBase>& tween) {
  auto& list = lists_[k];
  // A moved tween returns to its creation place: order 5 among 1, 4 and 9 lands before 9.
  const auto pos =
      std::upper_bound(list.begin(), list.end(), tween->order,
                       [](std::uint64_t order, const Entry& e) { return order < e.tween->order; });
  tween->mergedSerial = tween->listSerial;
  list.insert(pos, Entry{tween, tween->Runner(), tween->listSerial});
}

bool TweenManager::Stale(const Entry& e) {
  const detail::TweenBase& t = *e.tween;
  return !t.alive || t.nested || t.listSerial != e.serial;
}

void TweenManager::Step(UpdateType type) {
  const int k = static_cast<int>(type);
  for (auto& t : moved_[k]) {
    // A tween moved several times in one step is queued more than once; the first Insert evens its
    // serials, so later copies are skipped. One that has since changed update type is skipped too.
    if (t->alive && static_cast<int>(t->updateType) == k && t->mergedSerial != t->listSerial) {
      Insert(k, t);
    }
    LetGo(*t);
  }
  moved_[k].clear();

  const Time& time = context_.time();
  const double scaled = time.deltaTime();
  // Physics tweens get the scaled delta for both values.
  const double unscaled = type == UpdateType::Physics ? scaled : time.unscaledDeltaTime();
  auto& list = lists_[k];
  stepping_ = k;
  // Tweens made while stepping wait for the next update.
  const std::size_t n = list.size();
  // Each runner returns the index to go on from, so one call may cover several entries. The list
  // is indexed afresh each time because callbacks may append to it and reallocate.
  for (std::size_t i = 0; i < n;) i = list[i].run(*this, list, i, n, scaled, unscaled);
  stepping_ = -1;
  if (dirty_) {
    dirty_ = false;
    for (auto& l : lists_) {
      // Stale entries are erased only after the walk, since removal would shift the indices in
      // use.
      std::erase_if(l, [](const Entry& e) {
        if (!Stale(e)) return false;
        LetGo(*e.tween);
        return true;
      });
    }
  }
}

template <class F>
int TweenManager::ForTarget(const Object& target, F&& fn) {
  const detail::Anchor* anchor = target.Anchor().get();
  // Snapshot first: callbacks run by `fn` may add, move or kill tweens.
  std::vector<std::shared_ptr<detail::TweenBase>> hits;
  for (int k = 0; k < 3; ++k) {
    for (const auto& e : lists_[k]) {
      if (!Stale(e) && e.tween->target.get() == anchor) hits.push_back(e.tween);
    }
    for (const auto& t : moved_[k]) {
      // Differing serials pick out tweens still waiting to be merged; merged ones were found in
      // the lists above.
      if (t->alive && t->mergedSerial != t->listSerial && t->target.get() == anchor &&
          static_cast<int>(t->updateType) == k) {
        hits.push_back(t);
      }
    }
  }
  // Orders are unique, so sorting puts copies of one tween side by side for `unique` to drop.
  std::sort(hits.begin(), hits.end(),
            [](const auto& a, const auto& b) { return a->order < b->order; });
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  int count = 0;
  for (const auto& t : hits) {
    // An earlier `fn` call may have killed this tween; it is then neither touched nor counted.
    if (!t->alive) continue;
    fn(*t);
    ++count;
  }
  return count;
}

int TweenManager::Kill(const Object& target, bool complete) {
  return ForTarget(target, [complete](detail::TweenBase& t) { t.Kill(complete); });
}

int TweenManager::Complete(const Object& target) {
  return ForTarget(target, [](detail::TweenBase& t) { t.Complete(); });
}

int TweenManager::Pause(const Object& target) {
  return ForTarget(target, [](detail::TweenBase& t) { t.paused = true; });
}

int TweenManager::Play(const Object& target) {
  return ForTarget(target, [](detail::TweenBase& t) {
    // Completed tweens stay as they are, yet still add to the returned count.
    if (!t.complete) t.paused = false;
  });
}

int TweenManager::Restart(const Object& target) {
  return ForTarget(target, [](detail::TweenBase& t) { t.Restart(true); });
}

int TweenManager::KillAll(bool complete) {
  std::vector<std::shared_ptr<detail::TweenBase>> all;
  for (auto& l : lists_) {
    for (const auto& e : l) {
      if (!Stale(e)) all.push_back(e.tween);
    }
  }
  for (auto& m : moved_) {
    for (const auto& t : m) {
      // Nested tweens are left out here, as Stale leaves them out of the lists.
      if (t->alive && !t->nested) all.push_back(t);
    }
  }
  std::sort(all.begin(), all.end(),
            [](const auto& a, const auto& b) { return a->order < b->order; });
  all.erase(std::unique(all.begin(), all.end()), all.end());
  int count = 0;
  for (const auto& t : all) {
    if (!t->alive) continue;
    t->Kill(complete);
    ++count;
  }
  return count;
}

bool TweenManager::IsTweening(const Object& target) const { return !TweensOf(target).empty(); }

std::vector<TweenRef> TweenManager::TweensOf(const Object& target) const {
  std::vector<TweenRef> out;
  const detail::Anchor* anchor = target.Anchor().get();
  for (int k = 0; k < 3; ++k) {
    for (const auto& e : lists_[k]) {
      // Unlike the bulk calls, this also requires the target to be alive, so IsTweening is false
      // for a destroyed object.
      if (!Stale(e) && e.tween->target.get() == anchor && e.tween->TargetAlive()) {
        out.emplace_back(e.tween);
      }
    }
    for (const auto& t : moved_[k]) {
      if (t->alive && t->mergedSerial != t->listSerial && t->target.get() == anchor &&
          t->TargetAlive()) {
        out.emplace_back(t);
      }
    }
  }
  return out;
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t n = 0;
  for (const auto& l : lists_) {
    // A tween waiting to move counts once: its old entry is stale and adds 0, its `moved_` entry
    // adds 1.
    for (const auto& e : l) n += Stale(e) ? 0 : 1;
  }
  for (const auto& m : moved_) {
    for (const auto& t : m) n += (t->alive && t->mergedSerial != t->listSerial) ? 1 : 0;
  }
  return n;
}

}  // namespace engine
