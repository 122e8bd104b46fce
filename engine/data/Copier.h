// Copies serialised fields from one component to another of the same type,
// remapping references: a reference to an object or component inside the
// copied tree points at its counterpart in the copy; any other keeps its
// target.
//
// The source is walked first to collect the address of each field in Visit
// order; the destination's walk then takes them in the same order, so both
// must be the same type (the component registry guarantees that).
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/Operations.h"
#include "engine/data/Reflection.h"

namespace engine {

// Original -> copy, for objects and components alike.
using RemapTable = std::unordered_map<const Object*, Object*>;

namespace detail {

template <class T>
Ref<T> Remapped(const RemapTable& map, const Ref<T>& ref) {
  T* target = ref.Get();
  if (target == nullptr) return ref;
  const auto it = map.find(static_cast<const Object*>(target));
  if (it == map.end()) return ref;
  return Ref<T>(static_cast<T*>(it->second));
}

struct Remapper;

template <class T>
void RemapValue(const RemapTable& map, T& v);

struct Remapper {
  const RemapTable& map;
  template <class T>
  void Field(std::string_view, T& v) {
    RemapValue(map, v);
  }
};

template <class T>
void RemapValue(const RemapTable& map, T& v) {
  if constexpr (kIsRef<T>) {
    v = Remapped(map, v);
  } else if constexpr (std::is_same_v<T, EventList>) {
    for (PersistentCall& c : v.calls) {
      c.target = Remapped(map, c.target);
      if (auto* r = std::get_if<Ref<Object>>(&c.argument)) *r = Remapped(map, *r);
    }
  } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
  } else if constexpr (kIsVector<T>) {
    for (auto& e : v) RemapValue(map, e);
  } else if constexpr (kIsOptional<T>) {
    if (v.has_value()) RemapValue(map, *v);
  } else if constexpr (Record<T>) {
    Remapper r{map};
    v.Visit(r);
  }
}

}  // namespace detail

class FieldCollector {
 public:
  template <class T>
  void Field(std::string_view, T& v) {
    fields_.push_back(&v);
  }
  const std::vector<void*>& fields() const { return fields_; }
  void Clear() { fields_.clear(); }

 private:
  std::vector<void*> fields_;
};

class FieldAssigner {
 public:
  FieldAssigner(const std::vector<void*>& fields, const RemapTable& map)
      : fields_(fields), map_(map) {}
  template <class T>
  void Field(std::string_view, T& v) {
    v = *static_cast<const T*>(fields_[next_++]);
    detail::RemapValue(map_, v);
  }

 private:
  const std::vector<void*>& fields_;
  const RemapTable& map_;
  std::size_t next_ = 0;
};

}  // namespace engine
