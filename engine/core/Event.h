// Multicast callbacks (`Event`) and single-slot handlers (`Callback`).
//
// An Event keeps subscription order. A raise walks the list as it stood when
// the raise began: a handler added during a raise runs from the next raise on;
// a handler removed or cleared during a raise still runs in it while its owner
// is alive. A subscription may name an owner object; once the owner is
// destroyed (Destroy called) the handler is never called again and is dropped.
// Handlers bound to a member function can be removed by (object, method), the
// way a method group is removed from a delegate.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

namespace detail {

struct OwnerToken {
  std::shared_ptr<Anchor> anchor;  // empty: no owner, always alive

  bool Alive() const { return !anchor || (anchor->object != nullptr && !anchor->destroyed); }
  bool Dead() const { return !Alive(); }
};

inline OwnerToken TokenOf(const Object* owner) {
  return owner != nullptr ? OwnerToken{owner->Anchor()} : OwnerToken{};
}

// Identity of a member-function subscription, for removal by method.
struct MethodKey {
  const void* object = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> method{};
  bool set = false;

  template <class T, class M>
  static MethodKey Of(const T* object, M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey{}.method));
    MethodKey key;
    key.object = object;
    std::memcpy(key.method.data(), &method, sizeof(M));
    key.set = true;
    return key;
  }
  bool operator==(const MethodKey&) const = default;
};

template <class T>
const Object* AsOwner(const T* object) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return object;
  } else {
    return nullptr;
  }
}

// A sequence whose elements never move while it grows: chunks of fixed size
// that stay where they are, so a walk by index may run while elements are
// appended. Erasing compacts in place and must not overlap a walk.
template <class T>
class StableList {
 public:
  static constexpr std::size_t kChunk = 64;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

  void push_back(T value) {
    if (size_ == chunks_.size() * kChunk) {
      chunks_.push_back(std::make_unique<T[]>(kChunk));
    }
    (*this)[size_++] = std::move(value);
  }
  // Calls `f` on the first `n` elements, chunk by chunk; `f` may append.
  template <class F>
  void ForFirst(std::size_t n, F&& f) const {
    for (std::size_t c = 0; c * kChunk < n; ++c) {
      const T* chunk = chunks_[c].get();
      const std::size_t end = std::min(kChunk, n - c * kChunk);
      for (std::size_t j = 0; j < end; ++j) f(chunk[j]);
    }
  }
  // Keeps the order of what stays; returns how many went.
  template <class Pred>
  std::size_t EraseIf(Pred pred) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < size_; ++r) {
      T& item = (*this)[r];
      if (pred(item)) continue;
      if (w != r) (*this)[w] = std::move(item);
      ++w;
    }
    const std::size_t gone = size_ - w;
    for (std::size_t i = w; i < size_; ++i) (*this)[i] = T{};
    size_ = w;
    chunks_.resize((size_ + kChunk - 1) / kChunk);
    return gone;
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace detail

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Event() = default;
  // Copying an event copies no subscriptions: a copied component starts
  // with its own empty lists.
  Event(const Event&) : Event() {}
  Event& operator=(const Event&) { return *this; }

  // An unowned handler (lives until removed or cleared).
  Id Add(Handler handler) { return Push(detail::OwnerToken{}, {}, std::move(handler)); }
  // A handler owned by `owner`: dropped once the owner is destroyed.
  Id Add(const Object& owner, Handler handler) {
    return Push(detail::TokenOf(&owner), {}, std::move(handler));
  }
  Id Add(const Object* owner, Handler handler) {
    return Push(detail::TokenOf(owner), {}, std::move(handler));
  }
  // A member function; owned by `object` when it is an engine object.
  template <class T>
  Id Add(T* object, void (T::*method)(Args...)) {
    return Push(detail::TokenOf(detail::AsOwner(object)), detail::MethodKey::Of(object, method),
                [object, method](Args... args) { (object->*method)(args...); });
  }
  // The same, owned by another object (a value held inside a component).
  template <class T>
  Id Add(const Object& owner, T* object, void (T::*method)(Args...)) {
    return Push(detail::TokenOf(&owner), detail::MethodKey::Of(object, method),
                [object, method](Args... args) { (object->*method)(args...); });
  }

  bool Remove(Id id) {
    if (!list_) {
      return false;
    }
    // Entries stay in id order: ids only grow and sweeps keep the order.
    auto& entries = list_->entries;
    std::size_t lo = 0;
    std::size_t hi = entries.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (entries[mid].id < id) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo == entries.size() || entries[lo].id != id || entries[lo].removedAt != 0) {
      return false;
    }
    Drop(entries[lo]);
    Settle();
    return true;
  }
  // Removes the last subscription of that method on that object.
  template <class T>
  bool Remove(T* object, void (T::*method)(Args...)) {
    if (!list_) {
      return false;
    }
    const auto key = detail::MethodKey::Of(object, method);
    auto& entries = list_->entries;
    for (std::size_t i = entries.size(); i-- > 0;) {
      Entry& e = entries[i];
      if (e.removedAt == 0 && e.key == key) {
        Drop(e);
        Settle();
        return true;
      }
    }
    return false;
  }
  // Removes every handler owned by `owner`.
  void RemoveOwner(const Object& owner) {
    if (!list_) {
      return;
    }
    const auto* anchor = owner.Anchor().get();
    auto& entries = list_->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].removedAt == 0 && entries[i].owner.anchor.get() == anchor) Drop(entries[i]);
    }
    Settle();
  }
  void Clear() {
    if (!list_) {
      return;
    }
    if (list_->raising == 0) {
      list_->entries.clear();
      list_->dropped = 0;
      return;
    }
    auto& entries = list_->entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].removedAt == 0) Drop(entries[i]);
    }
  }

  // Live subscriptions (owners alive).
  std::size_t Count() const {
    std::size_t n = 0;
    if (list_) {
      list_->entries.ForFirst(list_->entries.size(), [&n](const Entry& e) {
        n += e.removedAt == 0 && e.owner.Alive() ? 1 : 0;
      });
    }
    return n;
  }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) const {
    if (!list_) {
      return;
    }
    // Held for the raise: a handler may destroy the event itself.
    const std::shared_ptr<List> keep = list_;
    List& list = *keep;
    // The snapshot: entries present now, and not removed before now.
    const std::size_t n = list.entries.size();
    const std::uint64_t seen = list.changes;
    std::size_t dead = 0;
    Raising guard(list);
    list.entries.ForFirst(n, [&](const Entry& e) {
      if (e.removedAt != 0 && e.removedAt <= seen) {
        return;
      }
      if (e.owner.Alive()) {
        e.handler(args...);
      } else if (e.removedAt == 0) {
        ++dead;
      }
    });
    list.deadSeen = dead;
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Entry {
    Id id;
    detail::OwnerToken owner;
    detail::MethodKey key;
    Handler handler;
    std::uint64_t removedAt = 0;  // the removal's tick; 0 while subscribed
  };
  // Entries stay in place as others are added, so a raise walks the live
  // list while its handlers subscribe.
  // Removals only mark an entry; marked and dead-owner entries are swept
  // when no raise is under way and they make up half the list, so every
  // change costs amortised constant time.
  struct List {
    detail::StableList<Entry> entries;
    std::uint64_t changes = 0;  // removal ticks
    std::size_t dropped = 0;    // marked entries not yet swept
    std::size_t deadSeen = 0;   // dead-owner entries the last raise met
    std::size_t sweepAt = kFirstSweep;
    int raising = 0;
  };
  static constexpr std::size_t kFirstSweep = 16;

  class Raising {
   public:
    explicit Raising(List& list) : list_(list) { ++list_.raising; }
    ~Raising() {
      if (--list_.raising == 0 && (list_.dropped + list_.deadSeen) * 2 > list_.entries.size()) {
        Sweep(list_);
      }
    }
    Raising(const Raising&) = delete;
    Raising& operator=(const Raising&) = delete;

   private:
    List& list_;
  };

  static void Sweep(List& list) {
    list.entries.EraseIf([](const Entry& e) { return e.removedAt != 0 || e.owner.Dead(); });
    list.dropped = 0;
    list.deadSeen = 0;
    list.sweepAt = std::max(kFirstSweep, 2 * list.entries.size());
  }

  void Drop(Entry& e) {
    e.removedAt = ++list_->changes;
    ++list_->dropped;
  }
  void Settle() {
    if (list_->raising == 0 && list_->dropped * 2 > list_->entries.size()) {
      Sweep(*list_);
    }
  }

  Id Push(detail::OwnerToken owner, detail::MethodKey key, Handler handler) {
    if (!list_) {
      list_ = std::make_shared<List>();
    }
    List& list = *list_;
    // Owners die unseen: sweep them out each time the list doubles.
    if (list.raising == 0 && list.entries.size() >= list.sweepAt) {
      Sweep(list);
    }
    const Id id = nextId_++;
    list.entries.push_back(Entry{id, std::move(owner), key, std::move(handler), 0});
    return id;
  }

  std::shared_ptr<List> list_;
  Id nextId_ = 1;
};

// A single-slot handler: setting replaces the previous one.
template <class... Args>
class Callback {
 public:
  using Handler = std::function<void(Args...)>;

  Callback() = default;
  Callback(const Callback&) : Callback() {}
  Callback& operator=(const Callback&) { return *this; }
  Callback& operator=(Handler handler) {
    Set(std::move(handler));
    return *this;
  }

  void Set(Handler handler) {
    owner_ = {};
    handler_ = std::move(handler);
  }
  void Set(const Object& owner, Handler handler) {
    owner_ = detail::TokenOf(&owner);
    handler_ = std::move(handler);
  }
  void Clear() {
    owner_ = {};
    handler_ = nullptr;
  }
  bool IsSet() const { return handler_ && owner_.Alive(); }
  explicit operator bool() const { return IsSet(); }

  // Calls the handler when one is set and its owner lives; returns whether it
  // ran. The handler may replace or clear the slot while it runs.
  bool Invoke(Args... args) const {
    if (!IsSet()) {
      return false;
    }
    const Handler copy = handler_;
    copy(args...);
    return true;
  }
  bool operator()(Args... args) const { return Invoke(args...); }

 private:
  detail::OwnerToken owner_;
  Handler handler_;
};

}  // namespace engine
