/*
 * Replaces each slot in one pass from left to right: "{0} of {0}" with 5 gives "5 of 5".
 */
#include "game/interface/TextFormat.h"

namespace towline {

std::string FormatText(std::string_view format, std::string_view value) {
  constexpr std::string_view kSlot = "{0}";
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = format.find(kSlot); at != std::string_view::npos;
       at = format.find(kSlot, from)) {
    out.append(format.substr(from, at - from));
    out.append(value);
    // The search goes on in the format, not in the output, so a value containing "{0}" is not
    // expanded again.
    from = at + kSlot.size();
  }
  out.append(format.substr(from));
  return out;
}

std::string FormatText(std::string_view format, int value) {
  return FormatText(format, std::to_string(value));
}

}  // namespace towline
