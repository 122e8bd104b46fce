// The render module in scene data: its components by name, and loaders for
// its media kinds (files under the asset root).
//
// Material files (JSON): {"color": "#RRGGBB(AA)" or [r, g, b(, a)],
//   "texture": "textures/a.png", "renderMode": "Opaque" | "Transparent",
//   "lit": true, "decal": false, "floats": [{"name": "_Dissolve", "value": 0}],
//   "colors": [{"name": "_EmissionColor", "value": "#FFFFFF"}]}, each key
//   optional; texture paths are under the asset root.
// Mesh files (JSON), a primitive: {"primitive": "Box" | "Sphere" | "Cylinder"
//   | "Plane" | "Quad", "size": [x, y, z], "radius": r, "height": h,
//   "segments": n} (size: the box's size, the plane's x and z, the quad's x
//   and y; missing values take the primitive's defaults), or a mesh of its
//   own: {"positions": [[x, y, z], ...], "triangles": [0, 1, 2, ...],
//   "normals": [...], "uvs": [[u, v], ...], "colors": [...]} (normals
//   recalculated when left out).
// Textures: any image stb_image reads (PNG).
#pragma once

#include "engine/data/Reflection.h"

namespace engine {

class AssetRegistry;
class ComponentRegistry;
class Texture;

template <>
inline constexpr bool IsMediaAsset<Texture> = true;

// MeshFilter, MeshRenderer, Light, TextMesh, TrailRenderer, ParticleRenderer,
// Outline, SplineMeshBridge.
void RegisterRenderComponents(ComponentRegistry& registry);
// Loaders for Material, Mesh and Texture files.
void RegisterRenderAssets(AssetRegistry& assets);

}  // namespace engine
