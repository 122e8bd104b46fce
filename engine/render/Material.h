// Materials: a colour, an optional texture, a render mode, and float and
// colour properties by name ("_Dissolve", "_EmissionColor", ...), so tweens
// and game code can drive shader inputs the engine does not know by name.
//
// A material is a shared asset (std::shared_ptr) and an engine object of its
// context, so tweens can target it: a tween on a material dies with it, and
// the tween manager kills a material's tweens by target. Copying one makes
// a new, independent material: renderers use that for their own material
// (see Renderer::material()).
//
// "_Color" is the main colour: the property calls with that name read and
// write `color`. An unknown float reads 0 and an unknown colour white.
// Opaque materials ignore alpha; transparent ones blend by it and draw after
// every opaque one, farthest first. "_Dissolve" in [0, 1] hides that share
// of the surface (0 shows all of it, 1 none).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"

namespace engine {

enum class RenderMode { Opaque, Transparent };

class Material : public Object {
 public:
  explicit Material(Context& context, std::string name = "Material",
                    const Color& color = Color::White())
      : Object(context), name(std::move(name)), color(color) {}
  // A new material with the same settings.
  Material(const Material& other);
  // Takes the settings of `other`, staying this material.
  Material& operator=(const Material& other);

  std::string name;
  Color color;
  std::shared_ptr<Texture> mainTexture;
  RenderMode renderMode = RenderMode::Opaque;
  // Off: the colour shows as it is, with no light or shade.
  bool lit = true;
  // Lies on another surface (a road's painted line): drawn pulled towards
  // the camera in depth, so it shows over that surface instead of fighting
  // it pixel by pixel.
  bool decal = false;

  bool IsTransparent() const { return renderMode == RenderMode::Transparent; }

  bool HasFloat(std::string_view property) const;
  float GetFloat(std::string_view property) const;
  void SetFloat(std::string_view property, float value);
  bool HasColor(std::string_view property) const;
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, const Color& value);

  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kDissolve = "_Dissolve";

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace engine

// Names in data files.
template <>
struct engine::EnumNames<engine::RenderMode> {
  static constexpr EnumName<RenderMode> values[] = {{RenderMode::Opaque, "Opaque"},
                                                    {RenderMode::Transparent, "Transparent"}};
};
