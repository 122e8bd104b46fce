/*
 * Ties components to their object and reports state changes to the context. SetActive and
 * SetEnabled store the new flag before calling the context, and a repeated value never gets that
 * far. AddComponent and AttachComponent both end in Attach, which fixes the order of mask, list
 * entry and context call.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Context.h"

namespace engine {

Component::Component(GameObject& owner) : Object(owner.Ctx()), gameObject_(&owner) {}

Component::~Component() = default;

const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
  return IsAlive() && IsEnabledSelf() && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return Ctx().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) { Ctx().routines().Stop(handle); }

void Component::StopAllRoutines() { Ctx().routines().StopAllOwnedBy(*this); }

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) {
    return;
  }
  enabled_ = value;
  Ctx().OnBehaviourEnabledChanged(*this);
}

GameObject::GameObject(Context& context, std::string name)
    : Object(context), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go in reverse order; the transform last.
  while (!components_.empty()) {
    // For a list of transform, A, B this destroys B, A, then the transform; the vector's own
    // destructor promises no such order.
    components_.pop_back();
  }
}

GameObject& GameObject::Create(Context& context, std::string name, Transform* parent) {
  return context.CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) {
    return;
  }
  activeSelf_ = value;
  Ctx().OnActiveSelfChanged(*this);
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component, std::uint32_t mask) {
  Component& ref = *component;
  Attach(std::move(component), mask);
  return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component, std::uint32_t mask) {
  // The mask and list entry must be in place before OnComponentAttached, so the context finds both
  // set.
  component->callbackMask_ = mask;
  Component& ref = *component;
  components_.push_back(std::move(component));
  Ctx().OnComponentAttached(ref);
}

std::vector<Component*> GameObject::Components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (const auto& c : components_) {
    // Destroyed components stay listed until freed, so three entries with one destroyed give two
    // pointers while ComponentCount() still returns 3.
    if (c->IsAlive()) {
      out.push_back(c.get());
    }
  }
  return out;
}

GameObject* GameObject::ParentObject() const {
  Transform* p = transform_->parent();
  // Null at a root is what ends the GetComponentInParent loop.
  return p != nullptr ? &p->gameObject() : nullptr;
}

std::size_t GameObject::ChildObjectCount() const { return transform_->Children().size(); }

GameObject& GameObject::ChildObject(std::size_t index) const {
  // The index is not checked; it must be below ChildObjectCount().
  return transform_->Children()[index]->gameObject();
}

}  // namespace engine
