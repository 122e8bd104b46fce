// The reference table of one load: every reference read from a file waits
// here as a fixup (the slot, the id path from its scope, how to assign it)
// until every object of the load exists, then resolves at once. Ids are local
// to a file instance (a Scope); a prefab instance inside it has its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class ComponentRegistry;
class Operations;

// What a local id stands for: an object, or a component with its object.
struct Entity {
  Ref<GameObject> object;
  Ref<Component> component;  // empty for an object
};

// The ids of one file instance; prefab instances inside it have their own.
struct Scope {
  std::unordered_map<std::int64_t, Entity> ids;
  std::unordered_map<std::int64_t, std::unique_ptr<Scope>> instances;
};

// References read from a file, set once every object of the load exists.
class RefTable {
 public:
  using Assign = bool (*)(void* slot, const Entity& target);
  struct Fixup {
    const Scope* scope = nullptr;
    std::vector<std::int64_t> ids;
    void* slot = nullptr;
    Assign assign = nullptr;
    std::type_index type = typeid(void);
    const std::string* operation = nullptr;  // event-list call: checked on the target
    std::string where;
    bool live = true;
  };

  // A later read of the same slot replaces an earlier one (overrides).
  void Add(Fixup fixup);
  void Cancel(const void* slot);
  // Drops fixups into storage about to be released (a list being re-read).
  void CancelRange(const void* begin, std::size_t bytes);
  // Sets every reference; throws DataError for one that does not resolve.
  void Resolve(const ComponentRegistry* components, const Operations* operations);
  std::size_t Size() const { return fixups_.size(); }

 private:
  std::vector<Fixup> fixups_;
  std::map<const char*, std::size_t> bySlot_;
};

namespace detail {

// Sets a Ref<T> slot to a resolved id; false when the target is not a T and
// holds none.
template <class T>
bool AssignRef(void* slot, const Entity& target) {
  auto& ref = *static_cast<Ref<T>*>(slot);
  GameObject* go = target.object.Get();
  Component* c = target.component.Get();
  if (go == nullptr && c == nullptr) {
    ref.Reset();
    return true;
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    ref = c != nullptr ? &c->gameObject() : go;
  } else if constexpr (std::is_same_v<T, Object>) {
    ref = c != nullptr ? static_cast<Object*>(c) : static_cast<Object*>(go);
  } else {
    static_assert(std::is_base_of_v<Component, T>, "Ref fields point at objects or components");
    T* t = c != nullptr ? dynamic_cast<T*>(c) : (go != nullptr ? go->GetComponent<T>() : nullptr);
    if (t == nullptr) {
      return false;
    }
    ref = t;
  }
  return ref.Get() != nullptr;
}

}  // namespace detail

}  // namespace engine
