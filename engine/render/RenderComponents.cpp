/*
 * Connects the render module to scene data: components are registered under names, and loaders
 * turn files into textures, materials and meshes. The JSON loaders first read a file into a plain
 * record, MaterialFile or MeshFile, and build the real object only once that has succeeded. A
 * failure returns null with the reason in the error string.
 */
#include "engine/render/RenderComponents.h"

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Files.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/SplineMeshBridge.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// One name and value pair from a material file's floats or colors list, later passed to SetFloat
// or SetColor.
template <class V>
struct Named {
  std::string name;
  V value{};
  template <class Visitor>
  void Visit(Visitor& v) {
    v.Field("name", name);
    v.Field("value", value);
  }
};

// The initial values here are what a material gets for keys its file leaves out.
struct MaterialFile {
  Color color = Color::White();
  AssetHandle<Texture> texture;
  RenderMode renderMode = RenderMode::Opaque;
  bool lit = true;
  bool decal = false;
  std::vector<Named<float>> floats;
  std::vector<Named<Color>> colors;
  template <class V>
  void Visit(V& v) {
    v.Field("color", color);
    v.Field("texture", texture);
    v.Field("renderMode", renderMode);
    v.Field("lit", lit);
    v.Field("decal", decal);
    v.Field("floats", floats);
    v.Field("colors", colors);
  }
};

// Holds both forms of a mesh file. Zero sizes and counts mean not given, and a non-empty primitive
// decides which form is used.
struct MeshFile {
  std::string primitive;
  Vector3 size{0.0f};  // zero: the primitive's own
  float radius = 0.0f;
  float height = 0.0f;
  int segments = 0;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<Color> colors;
  std::vector<std::uint32_t> triangles;
  template <class V>
  void Visit(V& v) {
    v.Field("primitive", primitive);
    v.Field("size", size);
    v.Field("radius", radius);
    v.Field("height", height);
    v.Field("segments", segments);
    v.Field("positions", positions);
    v.Field("normals", normals);
    v.Field("uvs", uvs);
    v.Field("colors", colors);
    v.Field("triangles", triangles);
  }
};

// Reads a record from a JSON file; false with the reason (naming the field).
template <class T>
bool ReadFile(AssetRegistry& assets, const std::filesystem::path& file, T& out,
              std::string& error) {
  Json json;
  if (!ReadJsonFile(file, kAssetSizeLimit, json, error)) return false;
  ReadState state;
  state.file = file.filename().string();
  state.assets = &assets;
  // Data errors are thrown by the reader and end here, so loaders only deal with a bool and a
  // message. The output may be partly filled by then and must not be used.
  try {
    ReadRecord(state, json, out);
  } catch (const DataError& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Zero, negative and not-a-number values all take the fallback, since the comparison is false for
// each.
float Or(float value, float fallback) { return value > 0.0f ? value : fallback; }

std::shared_ptr<Mesh> Primitive(const MeshFile& f, std::string& error) {
  const Vector3 s = f.size;
  const int n = f.segments;
  if (f.primitive == "Box") {
    // The default applies only when all three sizes are zero: [2, 0, 0] is passed on as it is,
    // unlike the plane and quad, which fall back per axis.
    return Mesh::Box(s == Vector3(0.0f) ? Vector3(1.0f) : s);
  }
  if (f.primitive == "Sphere") {
    // Rings follow the segments at two to three: 12 segments give 8 rings, and none given means 24
    // and 16. At least 2 rings are kept when the count is very small.
    return Mesh::Sphere(Or(f.radius, 0.5f), n > 0 ? n : 24, n > 0 ? std::max(2, n * 2 / 3) : 16);
  }
  if (f.primitive == "Cylinder") {
    return Mesh::Cylinder(Or(f.radius, 0.5f), Or(f.height, 2.0f), n > 0 ? n : 24);
  }
  if (f.primitive == "Plane") {
    return Mesh::Plane({Or(s.x, 10.0f), Or(s.z, 10.0f)}, n > 0 ? n : 10);
  }
  if (f.primitive == "Quad") {
    return Mesh::Quad({Or(s.x, 1.0f), Or(s.y, 1.0f)});
  }
  error = "unknown primitive '" + f.primitive + "'";
  return nullptr;
}

}  // namespace

// Scene data refers to components by these strings, so renaming one stops existing scenes from
// finding it.
void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshFilter>("MeshFilter");
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
  registry.Register<TextMesh>("TextMesh");
  registry.Register<TrailRenderer>("TrailRenderer");
  registry.Register<ParticleRenderer>("ParticleRenderer");
  registry.Register<Outline>("Outline");
  registry.Register<SplineMeshBridge>("SplineMeshBridge");
  registry.Register<SpriteRenderer>("SpriteRenderer");
}

void RegisterRenderAssets(AssetRegistry& assets) {
  assets.RegisterLoader<Texture>(
      [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Texture> {
        return Texture::Load(file.string(), error);
      });
  // The loader keeps a reference to the registry it is registered in, for the context and for
  // reading the record.
  assets.RegisterLoader<Material>([&assets](const std::filesystem::path& file,
                                            std::string& error) -> std::shared_ptr<Material> {
    MaterialFile f;
    if (!ReadFile(assets, file, f, error)) return nullptr;
    auto m = std::make_shared<Material>(assets.context(), file.stem().string(), f.color);
    m->mainTexture = f.texture.shared();
    m->renderMode = f.renderMode;
    m->lit = f.lit;
    m->decal = f.decal;
    for (const auto& p : f.floats) m->SetFloat(p.name, p.value);
    for (const auto& p : f.colors) m->SetColor(p.name, p.value);
    return m;
  });
  assets.RegisterLoader<Mesh>(
      [&assets](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Mesh> {
        MeshFile f;
        if (!ReadFile(assets, file, f, error)) return nullptr;
        std::shared_ptr<Mesh> mesh;
        // A named primitive wins: any positions or triangles in the same file are ignored.
        if (!f.primitive.empty()) {
          mesh = Primitive(f, error);
        } else {
          mesh = std::make_shared<Mesh>();
          if (!mesh->SetArrays(f.positions, f.normals, f.uvs, f.colors, f.triangles)) {
            error = "the mesh's lists do not fit together (lengths or triangle indices)";
            return nullptr;
          }
        }
        // The mesh is null here when the primitive was unknown, with the error already set.
        if (mesh) mesh->name = file.stem().string();
        return mesh;
      });
}

}  // namespace engine
