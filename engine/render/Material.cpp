/*
 * Stores a material's named floats and colours in two maps and copies whole materials. The setters
 * look a name up as a string_view and build a std::string key only when the name is new, so
 * changing an existing property makes no new key. The colour calls test for kColor before they
 * touch the map, so the main colour lives only in `color` and never gets a second entry in
 * colors_.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(const Material& other)
    : Object(other.Ctx()),
      name(other.name),
      color(other.color),
      mainTexture(other.mainTexture),
      renderMode(other.renderMode),
      lit(other.lit),
      decal(other.decal),
      floats_(other.floats_),
      colors_(other.colors_) {}

// The Object base is not assigned, so this material stays in its own context. The texture handle
// is shared, not duplicated.
Material& Material::operator=(const Material& other) {
  name = other.name;
  color = other.color;
  mainTexture = other.mainTexture;
  renderMode = other.renderMode;
  lit = other.lit;
  decal = other.decal;
  floats_ = other.floats_;
  colors_ = other.colors_;
  return *this;
}

bool Material::HasFloat(std::string_view property) const {
  return floats_.find(property) != floats_.end();
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
  auto it = floats_.find(property);
  if (it == floats_.end()) {
    floats_.emplace(std::string(property), value);
    return;
  }
  it->second = value;
}

bool Material::HasColor(std::string_view property) const {
  return property == kColor || colors_.find(property) != colors_.end();
}

Color Material::GetColor(std::string_view property) const {
  if (property == kColor) {
    return color;
  }
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view property, const Color& value) {
  if (property == kColor) {
    color = value;
    return;
  }
  auto it = colors_.find(property);
  if (it == colors_.end()) {
    colors_.emplace(std::string(property), value);
    return;
  }
  it->second = value;
}

}  // namespace engine
