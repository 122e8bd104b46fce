// JSON text of plain values, lists and records (`ToJsonText(std::vector<int>{1, 2})`
// is "[1,2]"), read back with the same strict rules as data files. Object
// references cannot be written this way (they come out as null).
#pragma once

#include <string>
#include <string_view>

#include "engine/data/Files.h"
#include "engine/data/JsonVisitors.h"

namespace engine {

template <class T>
std::string ToJsonText(const T& value) {
  T copy = value;
  return detail::WriteValue(static_cast<const WriteState*>(nullptr), copy).dump();
}

// False (and `out` untouched, `error` set) when the text does not read as a T.
template <class T>
bool FromJsonText(std::string_view text, T& out, std::string* error = nullptr) {
  Json j;
  if (std::string why; !ParseJsonText(text, j, why)) {
    if (error != nullptr) *error = "JSON text: " + why;
    return false;
  }
  ReadState s;
  s.file = "JSON text";
  T value = out;
  try {
    detail::ReadValue(s, j, value);
  } catch (const DataError& e) {
    if (error != nullptr) *error = e.what();
    return false;
  }
  out = std::move(value);
  return true;
}

}  // namespace engine
