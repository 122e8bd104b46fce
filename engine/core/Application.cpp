/*
 * Maps layer names to indices and back through a fixed table, and builds bit masks from names.
 */
#include "engine/core/Application.h"

namespace engine {

Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int Layers::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) {
    return -1;
  }
  for (int i = 0; i < kCount; ++i) {
    if (names_[i] == name) {
      return i;
    }
  }
  return -1;
}

std::string Layers::LayerToName(int layer) const {
  if (layer < 0 || layer >= kCount) {
    return {};
  }
  return names_[layer];
}

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) {
    names_[layer] = std::move(name);
  }
}

unsigned Layers::GetMask(std::initializer_list<std::string_view> names) const {
  unsigned mask = 0;
  for (auto n : names) {
    const int l = NameToLayer(n);
    // Unknown names add no bit; "Water" and "UI" together give 16 + 32 = 48.
    if (l >= 0) {
      mask |= 1u << l;
    }
  }
  return mask;
}

}  // namespace engine
