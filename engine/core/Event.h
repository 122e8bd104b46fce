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
    return RemoveIf([id](const Entry& e) { return e.id == id; }, true);
  }
  // Removes the last subscription of that method on that object.
  template <class T>
  bool Remove(T* object, void (T::*method)(Args...)) {
    const auto key = detail::MethodKey::Of(object, method);
    return RemoveIf([&key](const Entry& e) { return e.key == key; }, true);
  }
  // Removes every handler owned by `owner`.
  void RemoveOwner(const Object& owner) {
    const auto* anchor = owner.Anchor().get();
    RemoveIf([anchor](const Entry& e) { return e.owner.anchor.get() == anchor; }, false);
  }
  void Clear() {
    if (entries_ && !entries_->empty()) {
      entries_ = std::make_shared<std::vector<Entry>>();
    }
  }

  // Live subscriptions (owners alive).
  std::size_t Count() const {
    std::size_t n = 0;
    if (entries_) {
      for (const auto& e : *entries_) n += e.owner.Alive() ? 1 : 0;
    }
    return n;
  }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) const {
    if (!entries_) {
      return;
    }
    const std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
    for (const auto& e : *snapshot) {
      if (e.owner.Alive()) {
        e.handler(args...);
      }
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Entry {
    Id id;
    detail::OwnerToken owner;
    detail::MethodKey key;
    Handler handler;
  };

  // Copy-on-write: a raise in progress keeps its snapshot unchanged.
  std::vector<Entry>& Writable() {
    if (!entries_) {
      entries_ = std::make_shared<std::vector<Entry>>();
    } else if (entries_.use_count() > 1) {
      entries_ = std::make_shared<std::vector<Entry>>(*entries_);
    }
    return *entries_;
  }

  Id Push(detail::OwnerToken owner, detail::MethodKey key, Handler handler) {
    auto& list = Writable();
    std::erase_if(list, [](const Entry& e) { return e.owner.Dead(); });
    const Id id = nextId_++;
    list.push_back(Entry{id, std::move(owner), key, std::move(handler)});
    return id;
  }

  template <class Pred>
  bool RemoveIf(Pred pred, bool lastOnly) {
    if (!entries_) {
      return false;
    }
    auto& list = Writable();
    if (!lastOnly) {
      return std::erase_if(list, pred) > 0;
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (pred(*it)) {
        list.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }

  std::shared_ptr<std::vector<Entry>> entries_;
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
