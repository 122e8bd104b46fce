// Operations that components expose by name, and event lists that call them.
//
// Scene data names operations as text ("SetActive", "Play"), so a component
// type registers the operations it offers once:
//   ops.Register<Door>("Open", [](Door& d, const Argument&) { d.Open(); });
// An `EventList` holds calls bound in data (target, operation, at most one
// constant argument) and listeners added from code; invoking it runs the data
// calls in order, then the code listeners. `RemoveAllListeners` removes both.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace engine {

// The one constant argument of a data-bound call.
using Argument = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

class Operations : public Service {
 public:
  using Call = std::function<void(Object& target, const Argument& argument)>;

  explicit Operations(Context& context);

  template <class T>
  void Register(std::string name, std::function<void(T&, const Argument&)> call) {
    entries_.push_back(Entry{std::move(name), std::type_index(typeid(T)),
                             [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; },
                             [call = std::move(call)](Object& o, const Argument& a) {
                               call(static_cast<T&>(*dynamic_cast<T*>(&o)), a);
                             }});
  }

  // Whether `target` offers `name` (through its type or a base type).
  bool Has(const Object& target, std::string_view name) const;
  // Calls `name` on `target`; false (and nothing called) when not offered.
  bool Invoke(Object& target, std::string_view name, const Argument& argument = {}) const;
  // Calls `name` on every live component of `object` that offers it, in
  // list order; returns how many were called.
  int SendMessage(GameObject& object, std::string_view name, const Argument& argument = {}) const;

 private:
  struct Entry {
    std::string name;
    std::type_index type;
    bool (*accepts)(Object&);
    Call call;
  };
  const Entry* Find(const Object& target, std::string_view name) const;
  std::vector<Entry> entries_;
};

struct PersistentCall {
  Ref<Object> target;
  std::string operation;
  Argument argument;
};

class EventList {
 public:
  EventList() = default;
  EventList(const EventList& other) : calls(other.calls) {}
  EventList& operator=(const EventList& other) {
    calls = other.calls;
    return *this;
  }

  // Calls bound in scene data, run first, in order.
  std::vector<PersistentCall> calls;

  Event<>::Id AddListener(std::function<void()> listener) {
    return listeners_.Add(std::move(listener));
  }
  Event<>::Id AddListener(const Object& owner, std::function<void()> listener) {
    return listeners_.Add(owner, std::move(listener));
  }
  void RemoveListener(Event<>::Id id) { listeners_.Remove(id); }
  // Removes the code listeners and the data-bound calls alike.
  void RemoveAllListeners() {
    calls.clear();
    listeners_.Clear();
  }
  std::size_t ListenerCount() const { return calls.size() + listeners_.Count(); }

  // Runs the data calls whose targets are alive, then the code listeners.
  // A call naming an operation its target does not offer logs a warning.
  void Invoke(Context& context) const;

 private:
  Event<> listeners_;
};

}  // namespace engine
