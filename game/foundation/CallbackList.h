// A multicast callback whose present subscribers can be captured: the ads
// front hands a request the subscribers of the moment, so later subscriptions
// do not join it. Otherwise it behaves as engine::Event: subscription order,
// raises walk a snapshot, and a handler whose owner is destroyed is never
// called again.
//
// `Inert()` is a list that keeps no subscription: a static list handed out
// with no context running, so nothing subscribed then outlives a context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace towline {

template <class... Args>
class CallbackList {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

 private:
  struct Entry {
    Id id;
    engine::detail::OwnerToken owner;
    Handler handler;
  };

 public:
  // The subscribers at one moment; calling it runs those whose owners live.
  class Snapshot {
   public:
    Snapshot() = default;
    void operator()(Args... args) const {
      if (!entries_) {
        return;
      }
      for (const auto& e : *entries_) {
        if (e.owner.Alive()) e.handler(args...);
      }
    }
    bool Empty() const { return !entries_ || entries_->empty(); }

   private:
    friend class CallbackList;
    std::shared_ptr<const std::vector<Entry>> entries_;
  };

  CallbackList() = default;
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;

  // Add drops the handler and returns 0 (no subscription has that id).
  static CallbackList& Inert() {
    thread_local CallbackList inert(InertTag{});
    return inert;
  }

  Id Add(Handler handler) { return Push({}, std::move(handler)); }
  Id Add(const engine::Object& owner, Handler handler) {
    return Push(engine::detail::TokenOf(&owner), std::move(handler));
  }
  // A member function; owned by `object` when it is an engine object.
  template <class T>
  Id Add(T* object, void (T::*method)(Args...)) {
    return Push(engine::detail::TokenOf(engine::detail::AsOwner(object)),
                [object, method](Args... args) { (object->*method)(args...); });
  }
  bool Remove(Id id) {
    auto& list = Writable();
    return std::erase_if(list, [id](const Entry& e) { return e.id == id; }) > 0;
  }
  void RemoveOwner(const engine::Object& owner) {
    const auto* anchor = owner.Anchor().get();
    auto& list = Writable();
    std::erase_if(list, [anchor](const Entry& e) { return e.owner.anchor.get() == anchor; });
  }
  void Clear() { entries_ = std::make_shared<std::vector<Entry>>(); }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : *entries_) n += e.owner.Alive() ? 1 : 0;
    return n;
  }

  void Invoke(Args... args) const { Capture()(args...); }
  void operator()(Args... args) const { Invoke(args...); }

  Snapshot Capture() const {
    Snapshot s;
    s.entries_ = entries_;
    return s;
  }

 private:
  struct InertTag {};
  explicit CallbackList(InertTag) : inert_(true) {}

  std::vector<Entry>& Writable() {
    if (entries_.use_count() > 1) {
      entries_ = std::make_shared<std::vector<Entry>>(*entries_);
    }
    return *entries_;
  }
  Id Push(engine::detail::OwnerToken owner, Handler handler) {
    if (inert_) {
      return 0;
    }
    auto& list = Writable();
    std::erase_if(list, [](const Entry& e) { return e.owner.Dead(); });
    const Id id = nextId_++;
    list.push_back(Entry{id, std::move(owner), std::move(handler)});
    return id;
  }

  std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
  Id nextId_ = 1;
  bool inert_ = false;
};

}  // namespace towline
