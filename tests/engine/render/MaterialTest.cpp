/*
 * Exercises materials from four sides: the named property store, the shared versus own copy held
 * by a MeshRenderer, tweens that use a material as target, and textures passed through PNG files.
 * The renderer tests begin with one shared material on each renderer; the first recolour gives
 * that renderer a private copy, and setting a new shared material drops it again. Lifetimes matter
 * throughout: destruction waits for the end of a frame, and tweens must not outlive their
 * material. The file tests work in a temporary folder that is removed after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

TEST(MaterialProperties, NamedFloatsAndColours) {
  Context ctx;
  Material m(ctx, "Glass", Color::Red());
  // An unset float reads as 0, so HasFloat is what tells "never set" from "set to 0".
  EXPECT_FALSE(m.HasFloat("_Dissolve"));
  EXPECT_EQ(m.GetFloat("_Dissolve"), 0.0f);
  m.SetFloat("_Dissolve", 0.25f);
  m.SetFloat("_Dissolve", 0.75f);
  EXPECT_TRUE(m.HasFloat(Material::kDissolve));
  EXPECT_EQ(m.GetFloat("_Dissolve"), 0.75f);
  // The second write replaces the first instead of adding an entry.
  EXPECT_EQ(m.floats().size(), 1u);

  EXPECT_TRUE(m.HasColor("_Color"));
  EXPECT_EQ(m.GetColor("_Color"), Color::Red());
  m.SetColor("_Color", Color::Blue());
  EXPECT_EQ(m.color, Color::Blue()) << "_Color is the main colour";
  EXPECT_FALSE(m.HasColor("_EmissionColor"));
  // An unset colour reads as white, unlike an unset float, which reads as 0.
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color::White());
  m.SetColor("_EmissionColor", Color::Green());
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Green());
}

TEST(MaterialProperties, CopiesAreIndependent) {
  Context ctx;
  Material a(ctx);
  a.SetFloat("_Dissolve", 1.0f);
  Material b = a;
  b.SetFloat("_Dissolve", 0.0f);
  b.color = Color::Black();
  EXPECT_EQ(a.GetFloat("_Dissolve"), 1.0f);
  EXPECT_EQ(a.color, Color::White());
}

// Renderers made here start out on one shared material, so a test can see whether a change to one
// of them leaks into another.
class RendererMaterialTest : public testing::EngineFixture {
 protected:
  MeshRenderer& MakeRenderer(const std::string& name) {
    auto& go = Make(name);
    go.AddComponent<MeshFilter>().SetSharedMesh(Mesh::Box());
    auto& r = go.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(shared);
    return r;
  }
  // Built from ctx, which the base fixture has already constructed by the time this member is
  // initialised.
  std::shared_ptr<Material> shared = std::make_shared<Material>(ctx, "Paint", Color::Grey());
};

TEST_F(RendererMaterialTest, RecolouringOneRendererLeavesTheOthers) {
  auto& a = MakeRenderer("a");
  auto& b = MakeRenderer("b");
  a.SetColor(Color::Red());
  EXPECT_TRUE(a.HasOwnMaterial());
  EXPECT_EQ(a.color(), Color::Red());
  EXPECT_EQ(a.drawnMaterial()->name, "Paint (Instance)");
  EXPECT_EQ(b.color(), Color::Grey());
  EXPECT_EQ(shared->color, Color::Grey());
  // The own copy is made once and kept.
  Material* own = &a.material();
  a.SetColor(Color::Green());
  EXPECT_EQ(&a.material(), own);
  EXPECT_EQ(a.color(), Color::Green());
  // Changes to the shared material reach only renderers without a copy.
  shared->color = Color::Blue();
  EXPECT_EQ(b.color(), Color::Blue());
  EXPECT_EQ(a.color(), Color::Green());
}

TEST_F(RendererMaterialTest, NewSharedMaterialDropsTheOwnCopy) {
  auto& a = MakeRenderer("a");
  a.SetColor(Color::Red());
  auto other = std::make_shared<Material>(ctx, "Other", Color::Cyan());
  // The red copy would otherwise hide the new material, and the renderer would go on drawing red.
  a.SetSharedMaterial(other);
  EXPECT_FALSE(a.HasOwnMaterial());
  EXPECT_EQ(a.color(), Color::Cyan());
}

TEST_F(RendererMaterialTest, RendererWithoutMaterialIsWhiteAndGetsOneOnRecolour) {
  auto& go = Make("bare");
  auto& r = go.AddComponent<MeshRenderer>();
  EXPECT_EQ(r.drawnMaterial(), nullptr);
  EXPECT_EQ(r.color(), Color::White());
  r.SetColor(Color::Yellow());
  ASSERT_NE(r.drawnMaterial(), nullptr);
  EXPECT_EQ(r.color(), Color::Yellow());
}

TEST_F(RendererMaterialTest, KeptHandleExpiresOnceTheRendererIsFreed) {
  auto& a = MakeRenderer("a");
  // A weak handle does not keep the material alive, so it shows exactly when the renderer lets go
  // of it.
  std::weak_ptr<Material> kept = a.materialHandle();
  EXPECT_FALSE(kept.expired());
  ctx.Destroy(a.gameObject());
  EXPECT_FALSE(kept.expired()) << "freed at the end of the frame";
  Frames(1);
  EXPECT_TRUE(kept.expired());
}

TEST_F(RendererMaterialTest, OwnMeshIsACopy) {
  auto& a = MakeRenderer("a");
  auto* filter = a.GetComponent<MeshFilter>();
  // Holds the first box itself, so it can still be counted after the filter has moved to its own
  // mesh: 6 faces of 4 vertices give 24.
  const auto original = filter->sharedMesh();
  // mesh() puts a private copy in the filter, and from then on sharedMesh() and the renderer both
  // return that copy.
  filter->mesh().Clear();
  EXPECT_EQ(original->vertexCount(), 24);
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 0);
  EXPECT_EQ(a.drawnMesh(), filter->sharedMesh().get());
}

TEST_F(RendererMaterialTest, WorldBoundsFollowTheTransform) {
  auto& a = MakeRenderer("a");
  a.transform().SetPosition({10, 0, 0});
  a.transform().SetLocalScale({2, 1, 1});
  a.transform().SetEulerAngles({0, 90, 0});
  // The unit box is scaled to 2 along x, then a quarter turn about y lays that long side along z.
  // The size therefore becomes 1 in x and 2 in z, while the centre stays at x = 10.
  const Bounds b = a.bounds();
  EXPECT_NEAR(b.center.x, 10.0f, 1e-5f);
  EXPECT_NEAR(b.Size().x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.Size().z, 2.0f, 1e-5f);
}

// Materials are tween targets: a dissolve runs on the material, is killed
// through it, and stops with it.
class MaterialTweenTest : public testing::EngineFixture {
 protected:
  // The lambdas hold a raw pointer, valid only while the material lives. Passing m as the tween's
  // target is what ties the tween to that lifetime and lets Kill find it.
  void Dissolve(Material& m, float to, float seconds) {
    Material* raw = &m;
    ctx.Get<TweenManager>()
        .To<float>(
            m, [raw] { return raw->GetFloat(Material::kDissolve); },
            [raw](const float& v) { raw->SetFloat(Material::kDissolve, v); }, to, seconds)
        .SetEase(Ease::Linear);
  }
};

TEST_F(MaterialTweenTest, DissolveRunsIsKilledByMaterialAndStopsWithIt) {
  auto m = std::make_shared<Material>(ctx);
  Dissolve(*m, 1.0f, 1.0f);
  host.RunSeconds(0.5);
  // Linear from 0 to 1 over one second gives 0.5 at half time; the tolerance allows for time
  // advancing in whole frames.
  EXPECT_NEAR(m->GetFloat("_Dissolve"), 0.5f, 0.02f);
  EXPECT_EQ(ctx.Get<TweenManager>().Kill(*m), 1);
  Frames(3);
  // Read after the kill, so a tween still running would move the value away from it in the next
  // frames.
  const float held = m->GetFloat("_Dissolve");
  Frames(3);
  EXPECT_EQ(m->GetFloat("_Dissolve"), held);

  Dissolve(*m, 0.0f, 1.0f);
  Frames(2);
  // m is the only owner, so this destroys the material while the one-second tween has run for just
  // two frames.
  m.reset();  // the tween's target is gone: it must not write into it
  Frames(5);
}

class TextureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps the tests of this suite out of each other's folders.
    dir = std::filesystem::temp_directory_path() /
          ("render_texture_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(TextureFileTest, PngRoundTripKeepsEveryPixel) {
  Bitmap image(3, 2, Color::Clear());
  image.SetPixel(0, 0, Color::Red());
  image.SetPixel(2, 0, Color(0, 0, 1, 0.5f));
  image.SetPixel(1, 1, Color::Green());
  std::string error;
  ASSERT_TRUE(image.SavePng(Path("small.png"), error)) << error;
  auto texture = Texture::Load(Path("small.png"), error);
  ASSERT_NE(texture, nullptr) << error;
  // The texture takes its name from the file name without the extension.
  EXPECT_EQ(texture->name, "small");
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->image().pixels, image.pixels);
  EXPECT_EQ(texture->image().GetPixel(0, 0), Color::Red());
  // Alpha is kept as a byte: 0.5 * 255 = 127.5, which rounds up to 128.
  EXPECT_EQ(texture->image().At(2, 0)[3], 128);

  Context ctx;
  Material m(ctx);
  m.mainTexture = texture;
  EXPECT_EQ(m.mainTexture->image().GetPixel(1, 1), Color::Green());
}

TEST_F(TextureFileTest, UnreadableFilesNameThemselves) {
  std::string error;
  EXPECT_EQ(Texture::Load(Path("missing.png"), error), nullptr);
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
  // The temporary stream closes at the end of the statement, so the text is on disk before Load
  // opens the file.
  std::ofstream(Path("text.png")) << "not an image";
  error.clear();
  EXPECT_EQ(Texture::Load(Path("text.png"), error), nullptr);
  EXPECT_NE(error.find("text.png"), std::string::npos) << error;
  Bitmap out;
  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(Bitmap::LoadFromMemory(junk, sizeof junk, out, error));
}

TEST_F(TextureFileTest, SavingAnEmptyImageOrToNowhereFails) {
  std::string error;
  EXPECT_FALSE(Bitmap().SavePng(Path("empty.png"), error));
  // SavePng does not create missing folders; it returns false and leaves a message in error.
  EXPECT_FALSE(Bitmap(2, 2).SavePng(Path("no/such/dir/x.png"), error));
  EXPECT_FALSE(error.empty());
}

TEST(BitmapPixels, OutsideReadsClearAndIgnoresWrites) {
  Bitmap image(2, 2, Color::White());
  image.SetPixel(5, 0, Color::Red());
  image.SetPixel(-1, 0, Color::Red());
  // Valid x runs from 0 to 1 here, so 2 is the first column outside.
  EXPECT_EQ(image.GetPixel(2, 0), Color::Clear());
  EXPECT_EQ(image.GetPixel(0, 0), Color::White());
  image.SetPixel(0, 0, Color::Red());
  // With two rows, the flip moves row 0 to row 1, taking the red pixel along.
  image.FlipVertically();
  EXPECT_EQ(image.GetPixel(0, 1), Color::Red());
  EXPECT_EQ(image.GetPixel(0, 0), Color::White());
}

}  // namespace
}  // namespace engine
