/*
 * Checks the geometry built for text in the world and for trails behind moving objects. The
 * TextMesh tests set fields and then ask for the mesh, which follows the current fields without a
 * frame being run. The WorldText tests go through the render system, where a recording backend
 * keeps the transparent items of the latest view. The trail tests move an object and run a frame
 * per step, because points are taken as frames pass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Graphic.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Every triangle faces the way its vertex normals say.
void ExpectFrontFacesAlongNormals(const Mesh& mesh) {
  const auto& vs = mesh.vertices();
  const auto& ts = mesh.triangles();
  for (std::size_t t = 0; t < ts.size(); t += 3) {
    // Three indices make a triangle, and the cross product of its two edges points to the side its
    // winding calls the front. A triangle of no area gives 0 and fails as well.
    const Vector3 face = math::Cross(vs[ts[t + 1]].position - vs[ts[t]].position,
                                     vs[ts[t + 2]].position - vs[ts[t]].position);
    // ASSERT leaves this helper at the first bad triangle but does not end the calling test.
    ASSERT_GT(math::Dot(face, vs[ts[t]].normal), 0.0f) << "triangle " << t / 3;
  }
}

class TextMeshTest : public testing::EngineFixture {
 protected:
  TextMesh& Text(const std::string& s) {
    auto& t = Make("text").AddComponent<TextMesh>();
    t.text = s;
    return t;
  }
};

TEST_F(TextMeshTest, EmptyTextDrawsNothing) {
  auto& t = Text("");
  // Empty text still has a mesh to ask; it just holds no triangles.
  EXPECT_EQ(t.drawnMesh()->triangleCount(), 0);
}

TEST_F(TextMeshTest, GlyphsFaceTheCameraAndAreUnlit) {
  auto& t = Text("Hello 42");
  const Mesh* m = t.drawnMesh();
  // Without triangles the winding check below would pass with nothing examined.
  ASSERT_GT(m->triangleCount(), 20);
  ExpectFrontFacesAlongNormals(*m);
  // Text faces -Z, towards a viewer who looks along +Z.
  EXPECT_EQ(m->vertices()[0].normal, Vector3(0, 0, -1));
  ASSERT_NE(t.drawnMaterial(), nullptr);
  EXPECT_FALSE(t.drawnMaterial()->lit);
}

struct AlignCase {
  TextAlignment alignment;
  const char* name;
};

class TextAlignTest : public TextMeshTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, LinesSitAboutTheOriginAsAligned) {
  auto& t = Text("WIDE LINE\nab");
  t.alignment = GetParam().alignment;
  // Two lines of 2 make a block 4 high, centred on the origin, so the glyphs must stay between -2
  // and 2 whatever the horizontal alignment.
  t.fontSize = 2.0f;
  const Bounds b = t.drawnMesh()->bounds();
  const float w = t.size().x;
  EXPECT_NEAR(t.size().y, 4.0f, 1e-5f) << "two lines of 2";
  EXPECT_GT(w, 0.0f);
  EXPECT_LE(b.Max().y, 2.0f + 1e-4f);
  EXPECT_GE(b.Min().y, -2.0f - 1e-4f);
  switch (GetParam().alignment) {
    case TextAlignment::Left:
      EXPECT_GE(b.Min().x, -1e-5f);
      break;
    case TextAlignment::Center:
      // The bounds are those of the drawn glyphs and w is the measured width, so centring is held
      // to a tenth of the width and not to an exact match.
      EXPECT_NEAR(b.Min().x + b.Max().x, 0.0f, w * 0.1f);
      break;
    case TextAlignment::Right:
      EXPECT_LE(b.Max().x, 1e-5f);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignTest,
                         ::testing::Values(AlignCase{TextAlignment::Left, "Left"},
                                           AlignCase{TextAlignment::Center, "Center"},
                                           AlignCase{TextAlignment::Right, "Right"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextMeshTest, SizeScalesAndChangesRebuild) {
  auto& t = Text("abc");
  const float w1 = t.size().x;
  const auto v1 = t.drawnMesh()->version();
  // Asking again with no field changed must not rebuild the mesh; a rebuild would show as a higher
  // version.
  EXPECT_EQ(t.drawnMesh()->version(), v1) << "nothing changed";
  t.fontSize = 3.0f;
  // w1 was measured at the default size, so this also pins that default to 1: a size of 3 gives
  // three times the width.
  EXPECT_NEAR(t.size().x, 3.0f * w1, 1e-4f);
  EXPECT_GT(t.drawnMesh()->version(), v1);
  t.textColor = Color::Red();
  EXPECT_EQ(t.drawnMesh()->vertices()[0].color, Color::Red());
}

TEST_F(TextMeshTest, CharactersOutsideAsciiShowAsOneMarkEach) {
  auto& t = Text("\xC3\xA9\xE2\x82\xAC\t");  // e-acute, euro sign, tab
  auto& marks = Make("marks").AddComponent<TextMesh>();
  marks.text = "???";
  EXPECT_EQ(t.drawnMesh()->triangleCount(), marks.drawnMesh()->triangleCount());
  EXPECT_GT(t.drawnMesh()->triangleCount(), 0);
}

TEST_F(TextMeshTest, LongTextIsNotCut) {
  auto& t = Text(std::string(200, '@'));
  auto& one = Make("one").AddComponent<TextMesh>();
  one.text = "@";
  EXPECT_EQ(t.drawnMesh()->triangleCount(), 200 * one.drawnMesh()->triangleCount());
}

TEST(RichText, TagsAreDroppedOtherBracketsStay) {
  // Recognised tags go, with or without a value. A lone bracket, an unknown tag and a tag that is
  // never closed stay as typed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<color=#FF0000>12</color> left", "12 left"},
      {"<b>bold</b> and <i>it</i>", "bold and it"},
      {"<size=40>big</size>", "big"},
      {"a < b > c", "a < b > c"},
      {"<unknown>x", "<unknown>x"},
      {"open <color=#fff", "open <color=#fff"}};
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(StripRichText(in), out) << in;
  }
}

// The interface's world texts, drawn by the render service.
class WorldTextDrawTest : public testing::EngineFixture {
 protected:
  // Records the meshes of the transparent items drawn.
  class Recorder : public RenderBackend {
   public:
    int width() const override { return 540; }
    int height() const override { return 960; }
    void DrawView(const RenderView&, std::span<const DrawItem>,
                  std::span<const DrawItem> transparent, const Lighting&) override {
      // Emptied per call, so the list shows the latest view alone. If DrawView were not called,
      // the items of an earlier frame would remain.
      drawn.clear();
      for (const auto& i : transparent) drawn.push_back(i);
    }
    bool ReadPixels(Bitmap&) override { return false; }
    // The items are copies, but their meshes still belong to the texts drawn, so look at them
    // before the text changes or goes.
    std::vector<DrawItem> drawn;
  };
  WorldTextDrawTest() {
    render.AttachBackend(&recorder);
    // One fixed view at z = -10 replaces any scene camera, so a frame makes a single DrawView
    // call.
    render.SetViewSource([](int, int) {
      return std::vector<RenderView>{
          RenderView::FromPose({0, 0, -10}, math::Identity(), 60, 540.0f / 960.0f)};
    });
  }
  // The recorder is destroyed before the base fixture, so the render system has to let go of it
  // first.
  ~WorldTextDrawTest() override { render.AttachBackend(nullptr); }
  WorldText& Label(const std::string& text) {
    auto& t = Make("label").AddComponent<WorldText>();
    t.text = text;
    t.fontSize = 1.0f;
    return t;
  }
  RenderSystem& render = ctx.Get<RenderSystem>();
  Recorder recorder;
};

TEST_F(WorldTextDrawTest, DrawnWhereItsAnchorSays) {
  auto& t = Label("AB");
  t.alignment = TextAnchor::UpperLeft;
  t.color = Color::Green();
  Frames(1);
  ASSERT_EQ(recorder.drawn.size(), 1u);
  const Mesh& m = *recorder.drawn[0].mesh;
  // Anchored at its upper left, the text runs right and down from the origin: no x below 0 and no
  // y above it. The lower right anchor further down is the mirror image.
  EXPECT_GE(m.bounds().Min().x, -1e-5f);
  EXPECT_LE(m.bounds().Max().y, 1e-5f) << "hangs below its origin";
  EXPECT_EQ(m.vertices()[0].color, Color::Green());
  EXPECT_FALSE(recorder.drawn[0].material->lit);

  t.alignment = TextAnchor::LowerRight;
  Frames(1);
  EXPECT_LE(recorder.drawn[0].mesh->bounds().Max().x, 1e-5f);
  EXPECT_GE(recorder.drawn[0].mesh->bounds().Min().y, -1e-5f);
}

TEST_F(WorldTextDrawTest, RichTagsAreNotDrawnAndHiddenTextsAreNot) {
  auto& rich = Label("<color=#FF0000>42</color>");
  Frames(1);
  // at(0) throws when nothing was drawn, which fails the test instead of reading past the end.
  // Equal counts for tagged and plain text show that the tags add no glyphs.
  const int tagged = recorder.drawn.at(0).mesh->triangleCount();
  rich.text = "42";
  Frames(1);
  EXPECT_EQ(recorder.drawn.at(0).mesh->triangleCount(), tagged);

  rich.SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(recorder.drawn.empty());
  // Enabled again first, so that the empty list at the end is due to the destruction and not to
  // the earlier switch-off.
  rich.SetEnabled(true);
  ctx.Destroy(rich.gameObject());
  Frames(2);
  EXPECT_TRUE(recorder.drawn.empty());
}

class TrailTest : public testing::EngineFixture {
 protected:
  TrailTest() : trail(Make("wheel").AddComponent<TrailRenderer>()) {
    trail.minVertexDistance = 0.5f;
    trail.time = 1.0f;
  }
  void MoveAndFrame(const Vector3& to) {
    // The position is set before the frame, since it is during the frame that the trail looks at
    // it.
    trail.transform().SetPosition(to);
    Frames(1);
  }
  TrailRenderer& trail;
};

TEST_F(TrailTest, RecordsPointsAsTheObjectMoves) {
  MoveAndFrame({0, 0, 0});
  MoveAndFrame({0, 0, 0.2f});  // too close to the last point
  MoveAndFrame({0, 0, 1});
  MoveAndFrame({0, 0, 2});
  // A step of 0.2 is under the minimum distance of 0.5 and is skipped, leaving z = 0, 1 and 2 with
  // the oldest at index 0.
  ASSERT_EQ(trail.positionCount(), 3);
  EXPECT_EQ(trail.GetPosition(1), Vector3(0, 0, 1));
}

TEST_F(TrailTest, RibbonLiesFlatAcrossTheTravelFacingUp) {
  trail.width = 0.4f;
  for (int i = 0; i < 4; ++i) MoveAndFrame({0, 0, static_cast<float>(i)});
  const Mesh* m = trail.drawnMesh();
  // Four points give two vertices each, 8 in all, and the three stretches between them two
  // triangles each, 6 in all.
  ASSERT_EQ(m->vertexCount(), 8);
  EXPECT_EQ(m->triangleCount(), 6);
  ExpectFrontFacesAlongNormals(*m);
  EXPECT_EQ(m->vertices()[0].normal, Vector3(0, 1, 0));
  // Travel is along Z, so the width of 0.4 shows on X and the 3 units travelled on Z.
  EXPECT_NEAR(m->bounds().Size().x, 0.4f, 1e-5f);
  EXPECT_NEAR(m->bounds().Size().z, 3.0f, 1e-5f);
}

TEST_F(TrailTest, PointsStayInTheWorldWhenTheObjectMovesOn) {
  auto& base = Make("base");
  for (int i = 0; i < 3; ++i) MoveAndFrame({0, 0, static_cast<float>(i)});
  // With emitting off, the move below adds no point, and what is recorded should stay as it is.
  trail.emitting = false;
  trail.transform().SetParent(&base.transform());
  base.transform().SetPosition({10, 0, 0});
  Frames(1);
  EXPECT_EQ(trail.GetPosition(0), Vector3(0, 0, 0));
  // The points are already in world space, so the draw matrix is the identity. The object's own
  // matrix would shift the ribbon by 10 along X.
  EXPECT_EQ(trail.drawMatrix(), Matrix4(1.0f));
  EXPECT_NEAR(trail.bounds().center.x, 0.0f, 1e-5f);
}

TEST_F(TrailTest, OldPointsFadeOutOfTheTail) {
  for (int i = 0; i < 3; ++i) MoveAndFrame({0, 0, static_cast<float>(i)});
  trail.emitting = false;
  // 1.1 seconds is longer than the trail time of 1, so even the newest point has expired.
  host.RunSeconds(1.1);
  EXPECT_EQ(trail.positionCount(), 0);
  EXPECT_EQ(trail.drawnMesh()->triangleCount(), 0);
}

}  // namespace
}  // namespace engine
