// Scene objects, components and behaviours.
//
// A GameObject has a name, a tag, a layer, an active flag and a transform
// (always its first component), then an ordered list of components. Lifecycle
// calls follow the engine's frame order (see Context.h):
//  - creation (`Awake`) runs when the object is first active in the hierarchy,
//    parent first, components in list order, each followed by `OnEnable`;
//  - `Start` runs once, before the component's first physics step and frame
//    update;
//  - `Update`, `FixedUpdate`, `LateUpdate` and `OnGUI` are called only on
//    components that override them, so the others cost nothing per frame;
//  - `Destroy` takes the target out of every lookup at once; its `OnDisable`
//    and `OnDestroy` calls and the free come at the end of the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class GameObject;
class Transform;
class RoutineHandle;
class Routine;

// The lifecycle callbacks a component type overrides, found at compile time.
enum CallbackFlag : std::uint32_t {
  kCallUpdate = 1u << 0,
  kCallFixedUpdate = 1u << 1,
  kCallLateUpdate = 1u << 2,
  kCallOnGUI = 1u << 3,
  kCallPause = 1u << 4,
  kCallFocus = 1u << 5,
  kCallQuit = 1u << 6,
};

class Component : public Object {
 public:
  explicit Component(GameObject& owner);
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Lifecycle hooks. `Awake` is the creation call.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Whether the component's own switch is on (always for plain components).
  virtual bool IsEnabledSelf() const { return true; }
  // Enabled and its object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;

  // Lookups forwarded to the object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  // Routines owned by this component (see Routine.h).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Serialised fields (see Reflect.h); a plain component has none.
  template <class V>
  void Visit(V&) {}

  // Engine bookkeeping.
  std::uint32_t CallbackMask() const { return callbackMask_; }
  bool IsAwoken() const { return awoken_; }
  bool IsStarted() const { return started_; }
  bool IsEnableDelivered() const { return enableDelivered_; }

 private:
  friend class Context;
  friend class GameObject;
  GameObject* gameObject_;
  std::uint32_t callbackMask_ = 0;
  bool awoken_ = false;
  bool enableDelivered_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  int listSlot_[7] = {-1, -1, -1, -1, -1, -1, -1};
};

// A component with an `enabled` switch and the per-frame callbacks.
class Behaviour : public Component {
 public:
  using Component::Component;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool IsEnabledSelf() const override { return enabled_; }

  template <class V>
  void Visit(V& v) {
    v.Field("enabled", enabled_);
  }

  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }

 private:
  bool enabled_ = true;
};

template <class T>
constexpr std::uint32_t CallbackMaskOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    std::uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::Update), decltype(&Behaviour::Update)>) m |= kCallUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Behaviour::FixedUpdate)>)
      m |= kCallFixedUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Behaviour::LateUpdate)>)
      m |= kCallLateUpdate;
    if (!std::is_same_v<decltype(&T::OnGUI), decltype(&Behaviour::OnGUI)>) m |= kCallOnGUI;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), decltype(&Behaviour::OnApplicationPause)>)
      m |= kCallPause;
    if (!std::is_same_v<decltype(&T::OnApplicationFocus), decltype(&Behaviour::OnApplicationFocus)>)
      m |= kCallFocus;
    if (!std::is_same_v<decltype(&T::OnApplicationQuit), decltype(&Behaviour::OnApplicationQuit)>)
      m |= kCallQuit;
    return m;
  }
}

class GameObject : public Object {
 public:
  GameObject(Context& context, std::string name);
  ~GameObject() override;

  // Objects live in their context's pool (see BlockPool.h).
  static void* operator new(std::size_t size, BlockPool& pool) {
    return PooledAllocate(pool, size);
  }
  static void operator delete(void* object, BlockPool&) { PooledFree(object); }
  static void operator delete(void* object) { PooledFree(object); }

  // Makes an active object at the root (or under `parent`, keeping local pose
  // at identity). Owned by the context.
  static GameObject& Create(Context& context, std::string name = "GameObject",
                            Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  Transform& transform() const { return *transform_; }

  // Scene bookkeeping used by the scene manager.
  int scene() const { return scene_; }
  void SetScene(int scene) { scene_ = scene; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), CallbackMaskOf<T>());
    return ref;
  }
  // Adds a component made elsewhere (by a registry factory) with its mask.
  Component& AttachComponent(std::unique_ptr<Component> component, std::uint32_t mask);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->IsAlive()) {
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->IsAlive()) {
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      }
    }
    return out;
  }
  // Calls visit(T&) for each live component of type T, in list order, with
  // no list built; `visit` must not add or remove components.
  template <class T, class F>
  void ForEachComponent(F&& visit) const {
    for (const auto& c : components_) {
      if (c->IsAlive()) {
        if (auto* t = dynamic_cast<T*>(c.get())) visit(*t);
      }
    }
  }
  // Self first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->ParentObject()) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // Self first, then the children depth first in order. Inactive objects
  // (and what lies under them) are skipped unless `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const GameObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const GameObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }

  // Every live component in list order (the transform first).
  std::vector<Component*> Components() const;
  std::size_t ComponentCount() const { return components_.size(); }

  GameObject* ParentObject() const;

  // Walks this object and its live descendants depth first, parent first;
  // the visitor returns false to stop. Inactive subtrees are skipped unless
  // `includeInactive`.
  template <class F>
  bool VisitTree(bool includeInactive, F&& visit) const {
    if (!IsAlive() || (!includeInactive && !activeInHierarchy_)) {
      return true;
    }
    if (!visit(*this)) {
      return false;
    }
    const std::size_t n = ChildObjectCount();
    for (std::size_t i = 0; i < n; ++i) {
      if (!ChildObject(i).VisitTree(includeInactive, visit)) {
        return false;
      }
    }
    return true;
  }

  std::size_t ChildObjectCount() const;
  GameObject& ChildObject(std::size_t index) const;

 private:
  friend class Context;
  friend class Component;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component, std::uint32_t mask);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  int scene_ = 0;
  std::size_t registrySlot_ = 0;
  std::ptrdiff_t rootSlot_ = -1;  // place in the context's root list
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine

#include "engine/core/Transform.h"
