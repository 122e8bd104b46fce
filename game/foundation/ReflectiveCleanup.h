// A behaviour base that, when destroyed, clears the fields its Visit lists:
// lists and maps are emptied, then every field that is not a plain number,
// bool or enum is reset to its empty value (references, texts, records).
// Nothing in the game derives from it.
#pragma once

#include <map>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace towline {

namespace cleanup {

struct ClearingVisitor {
  template <class T>
  void Field(std::string_view, T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      return;
    } else {
      if constexpr (requires { value.clear(); }) {
        value.clear();
      }
      if constexpr (std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) {
        value = T{};
      }
    }
  }
};

}  // namespace cleanup

template <class Derived>
class ReflectiveCleanup : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void OnDestroy() override {
    cleanup::ClearingVisitor v;
    static_cast<Derived&>(*this).Visit(v);
  }
};

}  // namespace towline
