// Lists whose items know their place in them, so a removal leaves a hole
// (null) in constant time and the holes are closed later in one pass.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Drops the holes, keeping the order, and tells each item its new place.
template <class T, class SlotOf>
void CloseHoles(std::vector<T*>& items, SlotOf slotOf) {
  std::size_t w = 0;
  for (T* item : items) {
    if (item != nullptr) {
      slotOf(*item) = static_cast<std::ptrdiff_t>(w);
      items[w++] = item;
    }
  }
  items.resize(w);
}

}  // namespace engine
