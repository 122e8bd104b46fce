// The flags of a level's game mode. Counters and level templates hold
// combinations of them; a value in data may be any combination as a number.
#pragma once

#include <cstdint>

#include "engine/core/Reflect.h"

namespace towline {

enum class MechanicType : std::int32_t {
  Tutorial = 1,
  Core = 2,
  Bonus = 4,
  MoneyShower = 8,
};

constexpr MechanicType operator|(MechanicType a, MechanicType b) {
  return static_cast<MechanicType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr MechanicType operator&(MechanicType a, MechanicType b) {
  return static_cast<MechanicType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
// Every bit of `wanted` is set in `flags`.
constexpr bool HasAll(MechanicType flags, MechanicType wanted) {
  return (flags & wanted) == wanted;
}

}  // namespace towline

template <>
struct engine::EnumNames<towline::MechanicType> {
  static constexpr EnumName<towline::MechanicType> values[] = {
      {towline::MechanicType::Tutorial, "Tutorial"},
      {towline::MechanicType::Core, "Core"},
      {towline::MechanicType::Bonus, "Bonus"},
      {towline::MechanicType::MoneyShower, "MoneyShower"}};
};
