/*
 * Finds operations by name and target type in one list of entries, then runs them with a single
 * argument. The constructor registers the built-in ones first, and the search runs from the newest
 * entry back, so later registrations can override them. EventList::Invoke fetches this service
 * from the context and sends its data-bound calls through it before its code listeners run.
 */
#include "engine/core/Operations.h"

namespace engine {

namespace {
void SetActiveOperation(Operations& ops) {
  ops.Register<GameObject>("SetActive", [](GameObject& go, const Argument& a) {
    // An argument of another type is ignored without a message, and Invoke still returns true
    // because the operation was found.
    if (const bool* v = std::get_if<bool>(&a)) {
      go.SetActive(*v);
    }
  });
  ops.Register<Behaviour>("set_enabled", [](Behaviour& b, const Argument& a) {
    if (const bool* v = std::get_if<bool>(&a)) {
      b.SetEnabled(*v);
    }
  });
}
}  // namespace

Operations::Operations(Context& /*context*/) { SetActiveOperation(*this); }

const Operations::Entry* Operations::Find(const Object& target, std::string_view name) const {
  // Later registrations win, so a subclass can replace a base's operation.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->name == name && it->accepts(const_cast<Object&>(target))) {
      return &*it;
    }
  }
  return nullptr;
}

bool Operations::Has(const Object& target, std::string_view name) const {
  return Find(target, name) != nullptr;
}

bool Operations::Invoke(Object& target, std::string_view name, const Argument& argument) const {
  const Entry* e = Find(target, name);
  if (e == nullptr) {
    return false;
  }
  const Call call = e->call;  // the call may register more operations
  call(target, argument);
  return true;
}

int Operations::SendMessage(GameObject& object, std::string_view name,
                            const Argument& argument) const {
  int called = 0;
  for (Component* c : object.Components()) {
    // Liveness is checked just before each call, so a component destroyed by an earlier one is
    // skipped.
    if (c->IsAlive() && Invoke(*c, name, argument)) {
      ++called;
    }
  }
  return called;
}

void EventList::Invoke(Context& context) const {
  // An operation may edit `calls` while it runs; the copy keeps this loop valid and lets the calls
  // already bound finish.
  const auto snapshot = calls;
  auto& ops = context.Get<Operations>();
  for (const PersistentCall& call : snapshot) {
    Object* target = call.target.Get();
    // A Ref stays non-null between Destroy and the free, so the mark is checked as well.
    if (target == nullptr || target->IsDestroyed()) {
      continue;
    }
    if (!ops.Invoke(*target, call.operation, call.argument)) {
      context.log().Warning("event list: no operation '" + call.operation + "' on its target");
    }
  }
  listeners_.Invoke();
}

}  // namespace engine
