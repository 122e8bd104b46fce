// Prefabs and instantiation.
//
// A prefab is a JSON file under the asset root holding one root object (see
// SceneBuilder.h for the format). Loading it builds a prototype: a root
// object kept inactive, in the reserved scene kPrototypeScene, that never
// gets creation calls and is not destroyed by scene loads. Code may read a
// template's fields through `Get<T>()` without instantiating it. Prototypes
// are ordinary objects, so `FindObjectsOfType(true)` and `RootObjects()` list
// them; a prototype freed by `DestroyAllImmediate` is rebuilt on next use.
//
// Instantiation (of a prefab or of a live object) copies the whole subtree
// with the component copier inside one CreationBatch: every field and
// reference is set (references into the copied tree point into the copy,
// others keep their target) before any creation call; the creation and
// enable calls of the copy's active objects run, parent first, before the
// call returns; inactive objects get theirs on first activation. The copy's
// root keeps its local pose under `parent` and is named "<name>(Clone)".
// Only registered component types can be copied: a tree holding another
// type is not copied at all (an error is logged, null returned).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Context.h"
#include "engine/data/Copier.h"
#include "engine/data/JsonVisitors.h"

namespace engine {

class AssetRegistry;

inline constexpr int kPrototypeScene = -2;

class Prefab {
 public:
  Prefab(AssetRegistry& assets, std::string path, Json document);
  ~Prefab();
  Prefab(const Prefab&) = delete;
  Prefab& operator=(const Prefab&) = delete;

  const std::string& path() const { return path_; }
  // The prototype's root; null when the prefab cannot be built.
  GameObject* Root();
  template <class T>
  T* Get() {
    GameObject* root = Root();
    return root != nullptr ? root->GetComponent<T>() : nullptr;
  }
  // The root's own active flag in the file (the prototype is kept inactive).
  bool rootActive() const { return rootActive_; }
  // The prototype's ids, for prefab instances in other files.
  const Scope* scope();
  // The prototype's root when it is built, without building it.
  GameObject* RootIfBuilt() const { return root_.Get(); }

  // Builds the prototype; throws DataError.
  void Build();

 private:
  AssetRegistry& assets_;
  std::string path_;
  Json document_;
  Ref<GameObject> root_;
  std::unique_ptr<Scope> scope_;
  bool rootActive_ = true;
  bool building_ = false;
};

// Copies `original`'s tree under `parent` with no creation calls (the caller
// holds a CreationBatch), filling `map` with original -> copy. Returns null
// and sets `error` when a component type is not registered.
GameObject* CopyTree(GameObject& original, Transform* parent, RemapTable& map, std::string& error);
// The ids of a copied scope, mapped onto the copy.
std::unique_ptr<Scope> MapScope(const Scope& scope, const RemapTable& map);

GameObject* Instantiate(Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(Prefab& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Copies the component's object and returns the copy's counterpart.
Component* InstantiateComponent(Component& original, Transform* parent);
template <class T>
T* Instantiate(T& original, Transform* parent = nullptr) requires(std::is_base_of_v<Component, T>) {
  return static_cast<T*>(InstantiateComponent(original, parent));
}
template <class T>
T* Instantiate(AssetRef<Prefab>& prefab, Transform* parent = nullptr) {
  if (prefab.Get() == nullptr) return nullptr;
  GameObject* copy = Instantiate(*prefab.Get(), parent);
  return copy != nullptr ? copy->GetComponent<T>() : nullptr;
}

}  // namespace engine
