// The render components and media read from and written to data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Writes a small folder of material, mesh and texture files, points the asset registry at it and
// registers the render types. Tests then build scenes from JSON text that refers to those files by
// relative path.
class RenderDataTest : public testing::EngineFixture {
 protected:
  RenderDataTest() {
    root = std::filesystem::temp_directory_path() /
           ("render_data_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left, because the folder name depends only on the
    // test name and is the same each time.
    std::filesystem::remove_all(root);
    Write("materials/red.json", R"({"color": "#FF000080", "renderMode": "Transparent",
      "lit": false, "decal": true, "texture": "textures/checks.png",
      "floats": [{"name": "_Dissolve", "value": 0.5}],
      "colors": [{"name": "_EmissionColor", "value": [0, 1, 0]}]})");
    Write("materials/plain.json", "{}");
    Write("meshes/box.json", R"({"primitive": "Box", "size": [2, 1, 1]})");
    Write("meshes/plane.json", R"({"primitive": "Plane"})");
    Write("meshes/tri.json", R"({"positions": [[0, 0, 0], [0, 1, 0], [1, 0, 0]],
      "triangles": [0, 1, 2]})");
    // One position but indices up to 2, so the mesh cannot be built.
    Write("meshes/bad.json", R"({"positions": [[0, 0, 0]], "triangles": [0, 1, 2]})");
    Write("meshes/odd.json", R"({"primitive": "Teapot"})");
    // Valid JSON with a misspelt key, which must be reported and not silently ignored.
    Write("materials/typo.json", R"({"colour": [1, 0, 0]})");
    // SavePng does not create folders, and the texture does not go through Write, which would.
    std::filesystem::create_directories(root / "textures");
    Bitmap checks(2, 2, Color::Blue());
    std::string error;
    // ASSERT_TRUE returns from the function and so cannot be used in a constructor; EXPECT_TRUE
    // records the failure and carries on.
    EXPECT_TRUE(checks.SavePng((root / "textures/checks.png").string(), error)) << error;
    auto& assets = ctx.Get<AssetRegistry>();
    assets.SetRoot(root);
    RegisterRenderAssets(assets);
    RegisterRenderComponents(ctx.Get<ComponentRegistry>());
  }
  ~RenderDataTest() override { std::filesystem::remove_all(root); }

  void Write(const std::string& path, const std::string& text) {
    // Makes the subfolder first, since opening a file in a folder that does not exist fails
    // without an exception.
    std::filesystem::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  // Builds a scene from text under the name test.json and returns its top-level objects. The batch
  // is declared before the builder and so ends after it, once the roots have been taken.
  std::vector<GameObject*> Build(const std::string& text) {
    CreationBatch batch(ctx);
    SceneBuilder builder(ctx);
    return builder.Build(Json::parse(text), "test.json", nullptr, 1, false).roots;
  }
  // Returns the message of a DataError, or an empty string if the scene loads. A load that wrongly
  // succeeds therefore fails the caller's search for the expected text. Other exception types are
  // not caught and fail the test.
  std::string BuildError(const std::string& text) {
    try {
      Build(text);
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }

  std::filesystem::path root;
};

TEST_F(RenderDataTest, ComponentsAndMediaReadByName) {
  const auto roots = Build(R"({"objects": [
    {"id": 1, "name": "shape", "components": [
      {"$type": "MeshFilter", "sharedMesh": "meshes/box.json"},
      {"$type": "MeshRenderer", "sharedMaterial": "materials/red.json", "sortingOrder": 2}]},
    {"id": 2, "name": "sun", "components": [
      {"$type": "Light", "type": "Directional", "color": "#FFFF00", "intensity": 0.5}]},
    {"id": 3, "name": "label", "components": [
      {"$type": "TextMesh", "text": "12", "fontSize": 2, "alignment": "Left",
       "color": [0, 0, 1]}]},
    {"id": 4, "name": "mark", "components": [
      {"$type": "TrailRenderer", "time": 30, "width": 0.3, "emitting": false,
       "sharedMaterial": "materials/plain.json"}]}]})");
  // Later lines index roots in the order the objects appear in the text, so the count is asserted
  // first.
  ASSERT_EQ(roots.size(), 4u);
  const auto* filter = roots[0]->GetComponent<MeshFilter>();
  ASSERT_NE(filter->sharedMesh(), nullptr);
  // As with textures, the asset's name is the file name without folder or extension.
  EXPECT_EQ(filter->sharedMesh()->name, "box");
  EXPECT_EQ(filter->sharedMesh()->bounds().Size(), Vector3(2, 1, 1));
  const auto* r = roots[0]->GetComponent<MeshRenderer>();
  ASSERT_NE(r->drawnMaterial(), nullptr);
  const Material& m = *r->drawnMaterial();
  // The hex digits are read as red, green, blue, alpha: FF gives 1 and the final 80 is 128, hence
  // 128 / 255, about 0.502.
  EXPECT_EQ(m.color, Color(1, 0, 0, 128 / 255.0f));
  EXPECT_TRUE(m.IsTransparent());
  EXPECT_FALSE(m.lit);
  EXPECT_TRUE(m.decal);
  EXPECT_EQ(m.GetFloat("_Dissolve"), 0.5f);
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Green());
  ASSERT_NE(m.mainTexture, nullptr);
  // The material file names its texture relative to the registry root, not to its own folder.
  EXPECT_EQ(m.mainTexture->image().GetPixel(1, 1), Color::Blue());
  EXPECT_EQ(r->sortingOrder, 2);

  const auto* sun = roots[1]->GetComponent<Light>();
  EXPECT_EQ(sun->intensity, 0.5f);
  EXPECT_EQ(sun->color, Color(1, 1, 0));
  const auto* label = roots[2]->GetComponent<TextMesh>();
  EXPECT_EQ(label->text, "12");
  EXPECT_EQ(label->alignment, TextAlignment::Left);
  EXPECT_EQ(label->textColor, Color::Blue());
  const auto* mark = roots[3]->GetComponent<TrailRenderer>();
  EXPECT_EQ(mark->time, 30.0f);
  EXPECT_FALSE(mark->emitting);
  // An empty material file is valid and leaves the defaults, here white.
  EXPECT_EQ(mark->drawnMaterial()->color, Color::White());

  const Json written = WriteScene(roots);
  // Assets are written back as the path they were loaded from, not as their contents, so a saved
  // scene still refers to the same files.
  EXPECT_EQ(written["objects"][0]["components"][1]["sharedMaterial"], "materials/red.json");
  EXPECT_EQ(written["objects"][0]["components"][0]["sharedMesh"], "meshes/box.json");
  // Enums are written by name, matching the form in which they were read.
  EXPECT_EQ(written["objects"][2]["components"][0]["alignment"], "Left");
}

TEST_F(RenderDataTest, OwnMeshesAndPrimitiveDefaults) {
  const auto roots = Build(R"({"objects": [
    {"id": 1, "components": [{"$type": "MeshFilter", "sharedMesh": "meshes/tri.json"}]},
    {"id": 2, "components": [{"$type": "MeshFilter", "sharedMesh": "meshes/plane.json"}]}]})");
  // A raw pointer is enough here because the filter keeps the mesh alive for the whole test.
  const Mesh* tri = roots[0]->GetComponent<MeshFilter>()->sharedMesh().get();
  ASSERT_NE(tri, nullptr);
  EXPECT_EQ(tri->triangleCount(), 1);
  // The file gives no normals. The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0,
  // -1), so the computed normal points along -Z.
  EXPECT_NEAR(tri->vertices()[0].normal.z, -1.0f, 1e-6f) << "recalculated";
  const Mesh* plane = roots[1]->GetComponent<MeshFilter>()->sharedMesh().get();
  // Without a size in the file the plane keeps its default extent, -5 to 5 in x and z.
  EXPECT_EQ(plane->bounds().Size(), Vector3(10, 0, 10));
}

TEST_F(RenderDataTest, BadMediaFailTheLoadNamingTheFile) {
  // Each pair holds a component and a text its error must contain: the path of an invalid mesh, an
  // unknown primitive, an unknown key and a file that does not exist.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"$type": "MeshFilter", "sharedMesh": "meshes/bad.json"})", "meshes/bad.json"},
      {R"({"$type": "MeshFilter", "sharedMesh": "meshes/odd.json"})", "Teapot"},
      {R"({"$type": "MeshRenderer", "sharedMaterial": "materials/typo.json"})", "colour"},
      {R"({"$type": "MeshRenderer", "sharedMaterial": "materials/none.json"})", "none.json"}};
  for (const auto& [component, expected] : cases) {
    // The component is spliced between two raw strings to make a complete one-object scene.
    const std::string error =
        BuildError(R"({"objects": [{"id": 1, "components": [)" + component + "]}]}");
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

TEST_F(RenderDataTest, CopiesShareDataAndCodeAssetsAlike) {
  const auto roots = Build(R"({"objects": [{"id": 1, "components": [
      {"$type": "MeshFilter", "sharedMesh": "meshes/box.json"},
      {"$type": "MeshRenderer", "sharedMaterial": "materials/red.json"}]}]})");
  // The counterpart built in code: its mesh and material have no file behind them, so a copy can
  // get them only from the object itself.
  auto& made = Make("made");
  made.AddComponent<MeshFilter>().SetSharedMesh(Mesh::Sphere());
  auto paint = std::make_shared<Material>(ctx, "paint", Color::Cyan());
  made.AddComponent<MeshRenderer>().SetSharedMaterial(paint);

  GameObject* fromData = Instantiate(*roots[0]);
  GameObject* fromCode = Instantiate(made);
  ASSERT_NE(fromData, nullptr);
  ASSERT_NE(fromCode, nullptr);
  // Compares addresses, since equal contents would also pass if the copy had loaded or cloned a
  // material of its own.
  EXPECT_EQ(fromData->GetComponent<MeshRenderer>()->drawnMaterial(),
            roots[0]->GetComponent<MeshRenderer>()->drawnMaterial());
  EXPECT_EQ(fromCode->GetComponent<MeshRenderer>()->sharedMaterial(), paint);
  EXPECT_EQ(fromCode->GetComponent<MeshFilter>()->sharedMesh()->name, "Sphere");
  // Code-made assets stay alive while a copy holds them.
  std::weak_ptr<Material> watch = paint;
  paint.reset();
  // Destroyed at once and not at the end of a frame. With paint already reset, the copy's renderer
  // is the remaining owner, so an expired watch would mean that it held no share.
  ctx.DestroyImmediate(made);
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(fromCode->GetComponent<MeshRenderer>()->color(), Color::Cyan());
}

}  // namespace
}  // namespace engine
