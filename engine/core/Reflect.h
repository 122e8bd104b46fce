// The reflection convention. A component (or a record embedded in one) lists
// its serialised fields once, by the names the game code uses, in a template
// member that any visitor can walk:
//
//   class Door : public Behaviour {
//    public:
//     template <class V>
//     void Visit(V& v) {
//       Behaviour::Visit(v);          // or the game base class's Visit
//       v.Field("_openTime", _openTime);
//       v.Field("hinge", hinge);      // Ref<Transform>
//       v.Field("sounds", sounds);    // std::vector<SoundModule>, records
//     }
//   };
//
// Field types: bool, integers, float, double, std::string, enums (written by
// name when the type provides names, else as numbers), Vector2/3/4,
// Quaternion (Euler degrees in data), Color, std::vector of any field type,
// records with their own Visit, Ref<T> to objects and components, asset
// references and EventList. The data module's visitors read JSON, write JSON
// and copy components with reference remapping; `Behaviour::Visit` and
// `Component::Visit` add the `enabled` flag and nothing, respectively.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

#include "engine/core/GameObject.h"

namespace engine {

// Names of an enum's values, for data files. Specialise `EnumNames<E>` in the
// header that declares E (so every visitor sees the same names):
//   template <>
//   struct engine::EnumNames<Mode> {
//     static constexpr EnumName<Mode> values[] = {{Mode::A, "A"}, {Mode::B, "B"}};
//   };
template <class E>
struct EnumName {
  E value;
  std::string_view name;
};

// Specialise with `static constexpr EnumName<E> values[] = {...};`.
template <class E>
struct EnumNames {};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::values;
};

template <NamedEnum E>
std::span<const EnumName<E>> NamesOf() {
  return std::span<const EnumName<E>>(EnumNames<E>::values);
}

// Visits nothing: the base of every Visit chain.
struct NoFields {
  template <class V>
  void Visit(V&) {}
};

}  // namespace engine
