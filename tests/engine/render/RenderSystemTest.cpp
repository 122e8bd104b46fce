/*
 * Drives the render system through a recording backend and checks draw order, culling, view
 * choice, lighting and screen capture as names and numbers instead of pixels. The fixture makes
 * one camera; a typical test attaches the recorder, adds boxes whose meshes carry a name, runs
 * frames and reads what DrawView was handed. Attaching has to come before the frames whose drawing
 * is examined, and the fixture detaches the recorder when it ends. A few tests ask the system for
 * its views or draw items directly, and the last one checks the view matrices with no engine
 * context at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/input/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Records what it is asked to draw, by object name.
class RecordingBackend : public RenderBackend {
 public:
  // One DrawView call. Names, lighting and viewport are copied, because the spans handed in need
  // not outlive the call.
  struct Drawn {
    std::vector<std::string> opaque;
    std::vector<std::string> transparent;
    Lighting lighting;
    Vector4 viewport;
  };
  explicit RecordingBackend(std::function<std::string(const Mesh*)> nameOf)
      : nameOf_(std::move(nameOf)) {}

  // 540 by 960 differs from the 1080 by 1920 of a headless run, so a test can tell which size
  // reached it.
  int width() const override { return 540; }
  int height() const override { return 960; }
  void DrawView(const RenderView& view, std::span<const DrawItem> opaque,
                std::span<const DrawItem> transparent, const Lighting& lighting) override {
    Drawn d{{}, {}, lighting, view.viewport};
    for (const auto& i : opaque) d.opaque.push_back(nameOf_(i.mesh));
    for (const auto& i : transparent) d.transparent.push_back(nameOf_(i.mesh));
    views.push_back(d);
  }
  // Succeeds with a small solid red picture and counts the call, which lets the capture test see
  // both when and how often pixels are fetched.
  bool ReadPixels(Bitmap& out) override {
    ++reads;
    out = Bitmap(4, 2, Color::Red());
    return true;
  }

  // Grows by one entry per DrawView and is not emptied between frames. Tests read the last entry,
  // or clear the list before a frame that should draw nothing.
  std::vector<Drawn> views;
  int reads = 0;

 private:
  std::function<std::string(const Mesh*)> nameOf_;
};

class RenderSystemTest : public testing::EngineFixture {
 protected:
  // The camera is made here, before any object of a test body, so it counts as the first-made
  // camera where ties are broken by creation.
  RenderSystemTest() : render(ctx.Get<RenderSystem>()) {
    // The scene's camera looks along +Z from (0, 1, -10).
    auto& eye = Make("camera");
    eye.transform().SetPosition({0, 1, -10});
    camera = &eye.AddComponent<Camera>();
  }
  // The recorder is a member of this class and dies before the base fixture does, so its pointer
  // is withdrawn while both still exist.
  ~RenderSystemTest() override { render.AttachBackend(nullptr); }

  // Each renderer gets a mesh of its own, named after its object, so the
  // recorder can tell them apart.
  MeshRenderer& Box(const std::string& name, const Vector3& at,
                    RenderMode mode = RenderMode::Opaque) {
    auto& go = Make(name);
    go.transform().SetPosition(at);
    auto mesh = Mesh::Box();
    mesh->name = name;
    go.AddComponent<MeshFilter>().SetSharedMesh(mesh);
    auto& r = go.AddComponent<MeshRenderer>();
    // A material per box keeps the render mode of one from changing another.
    auto m = std::make_shared<Material>(ctx, name);
    m->renderMode = mode;
    r.SetSharedMaterial(m);
    return r;
  }
  void Attach() { render.AttachBackend(&backend); }
  std::vector<std::string> LastOpaque() const {
    // Calling back() on an empty vector is undefined, so a frame that drew no view yields an empty
    // list and the test fails on the comparison instead.
    return backend.views.empty() ? std::vector<std::string>{} : backend.views.back().opaque;
  }

  RenderSystem& render;
  Camera* camera = nullptr;
  RecordingBackend backend{[](const Mesh* m) { return m->name; }};
};

TEST_F(RenderSystemTest, HeadlessDrawsNothingAndHasTheHeadlessScreen) {
  // With a backend this box would be drawn, so the zero draw count below comes from running
  // headless and not from an empty scene.
  Box("a", {0, 0, 0});
  Frames(2);
  EXPECT_FALSE(render.isDrawing());
  EXPECT_EQ(render.drawCount(), 0);
  EXPECT_EQ(render.screenWidth(), 1080);
  EXPECT_EQ(render.screenHeight(), 1920);
}

TEST_F(RenderSystemTest, HeadlessCaptureWarnsAndWritesNothing) {
  const auto path = std::filesystem::temp_directory_path() / "render_headless_capture.png";
  // A file left by an earlier run would make the check below fail for the wrong reason.
  std::filesystem::remove(path);
  render.CaptureScreenshot(path.string());
  Frames(1);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "screen capture skipped"));
}

// One way of taking a renderer out of the picture. The action runs after the box is built and
// before the first frame; the name becomes part of the test's name.
struct HiddenCase {
  std::string name;
  std::function<void(MeshRenderer&, Context&)> hide;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of its raw bytes.
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenRendererTest : public RenderSystemTest,
                           public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenRendererTest, IsNotDrawn) {
  Attach();
  // The second box proves the view was drawn at all: without it, an empty result could also mean
  // that nothing ran.
  Box("shown", {0, 0, 0});
  auto& hidden = Box("hidden", {0, 0, 1});
  GetParam().hide(hidden, ctx);
  Frames(1);
  EXPECT_EQ(LastOpaque(), std::vector<std::string>{"shown"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenRendererTest,
    ::testing::Values(
        HiddenCase{"RendererDisabled", [](MeshRenderer& r, Context&) { r.SetEnabled(false); }},
        HiddenCase{"ObjectInactive",
                   [](MeshRenderer& r, Context&) { r.gameObject().SetActive(false); }},
        HiddenCase{"ParentInactive",
                   [](MeshRenderer& r, Context& c) {
                     auto& parent = c.CreateObject("parent");
                     // The object's own active flag stays on here; it is the parent's state that
                     // has to hide it.
                     r.transform().SetParent(&parent.transform());
                     parent.SetActive(false);
                   }},
        HiddenCase{"MovedUnderAnInactiveParent",
                   [](MeshRenderer& r, Context& c) {
                     auto& parent = c.CreateObject("parent");
                     // The reverse order of the case above: the parent is already inactive when
                     // the child joins, so the change of parent alone must hide the renderer.
                     parent.SetActive(false);
                     r.transform().SetParent(&parent.transform());
                   }},
        HiddenCase{"NoMesh",
                   [](MeshRenderer& r, Context&) {
                     r.GetComponent<MeshFilter>()->SetSharedMesh(nullptr);
                   }},
        HiddenCase{"EmptyMesh",
                   [](MeshRenderer& r, Context&) { r.GetComponent<MeshFilter>()->mesh().Clear(); }},
        HiddenCase{"DestroyedThisFrame",
                   [](MeshRenderer& r, Context& c) { c.Destroy(r.gameObject()); }},
        HiddenCase{"LayerCulled",
                   [](MeshRenderer& r, Context& c) {
                     r.gameObject().SetLayer(3);
                     // This source takes the place of the scene's camera but looks from the same
                     // position, so the mask is what hides the box.
                     c.Get<RenderSystem>().SetViewSource([](int, int) {
                       RenderView v = RenderView::FromPose({0, 1, -10}, math::Identity(), 60, 1);
                       // 1u << 3 is 8, and its complement clears bit 3 alone: layer 3 is left out
                       // while the other layers still pass.
                       v.cullingMask = ~(1u << 3);
                       return std::vector<RenderView>{v};
                     });
                   }}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderSystemTest, OpaqueNearestFirstTransparentByOrderThenFarthestFirst) {
  Attach();
  // Seen from z = -10 the opaque boxes lie 30, 10 and 20 away. They are made out of order so that
  // creation order cannot pass for sorting.
  Box("far", {0, 0, 20});
  Box("near", {0, 0, 0});
  Box("mid", {0, 0, 10});
  Box("glassNear", {0, 0, 1}, RenderMode::Transparent);
  Box("glassFar", {0, 0, 15}, RenderMode::Transparent);
  auto& overlay = Box("glassOverlay", {0, 0, 30}, RenderMode::Transparent);
  // At distance 40 this would be the first transparent item if distance alone counted. Its higher
  // sorting order outranks that and puts it last, after glassFar at 25 and glassNear at 11.
  overlay.sortingOrder = 1;
  Frames(1);
  ASSERT_EQ(backend.views.size(), 1u);
  EXPECT_EQ(backend.views[0].opaque, (std::vector<std::string>{"near", "mid", "far"}));
  EXPECT_EQ(backend.views[0].transparent,
            (std::vector<std::string>{"glassFar", "glassNear", "glassOverlay"}));
  EXPECT_EQ(render.drawCount(), 6);
}

TEST_F(RenderSystemTest, ImagesOnNoCanvasAndOutlinesJoinTheScene) {
  auto& free = Make("free").AddComponent<Image>();
  // A filled image with amount 0 covers no area, so it should add no draw item.
  auto& empty = Make("empty").AddComponent<Image>();
  empty.type = Image::Type::Filled;
  empty.SetFillAmount(0.0f);
  auto& canvas = Make("canvas");
  canvas.AddComponent<Canvas>();
  // An image under a canvas belongs to the interface and must not turn up among the scene's items.
  Make("on canvas", &canvas.transform()).AddComponent<Image>();
  auto& outlined = Box("outlined", {0, 0, 5});
  // The outline reaches the renderers of child objects too, so "child" gets a rim without an
  // Outline of its own.
  outlined.gameObject().AddComponent<Outline>();
  Box("child", {2, 0, 5}).transform().SetParent(&outlined.transform(), true);
  Box("hidden", {-2, 0, 5}).transform().SetParent(&outlined.transform(), true);
  // A disabled renderer below the outline gets neither its box nor a rim.
  outlined.transform().Find("hidden")->gameObject().GetComponent<MeshRenderer>()->SetEnabled(false);
  Box("plain", {0, 3, 5});

  std::vector<DrawItem> opaque, transparent;
  // Collect fills the two lists without a backend or a frame, so the items themselves can be
  // examined.
  render.Collect(render.Views().at(0), opaque, transparent);
  ASSERT_EQ(transparent.size(), 1u) << "only the image on no canvas, and not an empty fill";
  EXPECT_EQ(transparent[0].mesh->triangleCount(), 2);
  EXPECT_EQ(transparent[0].model, free.transform().localToWorldMatrix());
  int rims = 0;
  // A rim is told from its box by cullFront. Boxes "outlined", "child" and "plain" give 3 items,
  // and rims for the first two bring the list to 5.
  for (const DrawItem& item : opaque) rims += item.cullFront ? 1 : 0;
  EXPECT_EQ(opaque.size(), 5u) << "three boxes drawn, two of them rimmed";
  EXPECT_EQ(rims, 2);
}

TEST_F(RenderSystemTest, FirstEnabledLightAndTheAmbientLight) {
  Attach();
  render.ambientLight = Color(0.1f, 0.2f, 0.3f);
  auto& off = Make("off").AddComponent<Light>();
  // Made first but disabled, so the search has to pass over it and settle on the next light.
  off.SetEnabled(false);
  auto& sun = Make("sun").AddComponent<Light>();
  sun.transform().SetEulerAngles({90, 0, 0});  // shining straight down
  sun.intensity = 0.5f;
  Make("second").AddComponent<Light>().color = Color::Red();
  Frames(1);
  const Lighting& l = backend.views.back().lighting;
  EXPECT_TRUE(l.hasLight);
  // A turn of 90 degrees about X swings the forward axis from +Z to -Y, hence a y of -1.
  EXPECT_NEAR(l.direction.y, -1.0f, 1e-5f);
  EXPECT_EQ(l.intensity, 0.5f);
  // White is the sun's untouched colour; red would mean that "second" had been picked.
  EXPECT_EQ(l.color, Color::White());
  EXPECT_EQ(l.ambient, Color(0.1f, 0.2f, 0.3f));

  // With its object inactive the sun drops out although its component is still enabled, and the
  // red light takes over.
  sun.gameObject().SetActive(false);
  ctx.DestroyImmediate(Make("dummy"));
  Frames(1);
  EXPECT_EQ(backend.views.back().lighting.color, Color::Red());

  // The sun is now the light switched on last, yet it wins again: hierarchy order decides, not the
  // order of enabling.
  sun.gameObject().SetActive(true);
  Frames(1);
  EXPECT_EQ(backend.views.back().lighting.intensity, 0.5f) << "first in the hierarchy again";
}

TEST_F(RenderSystemTest, EveryViewOfTheSourceIsDrawnInOrder) {
  Attach();
  Box("a", {0, 0, 0});
  render.SetViewSource([](int w, int h) {
    // The source is told the size of the attached backend.
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    RenderView left = RenderView::FromPose({0, 0, -5}, math::Identity(), 60, 0.5f);
    // Viewports are x, y, width and height as fractions of the screen: this is the left half, and
    // {0.5, 0, 0.5, 1} the right.
    left.viewport = {0, 0, 0.5f, 1};
    RenderView right = left;
    right.viewport = {0.5f, 0, 0.5f, 1};
    return std::vector<RenderView>{left, right};
  });
  Frames(1);
  ASSERT_EQ(backend.views.size(), 2u);
  EXPECT_EQ(backend.views[1].viewport, Vector4(0.5f, 0, 0.5f, 1));
  // One box seen in two views counts as two draws.
  EXPECT_EQ(render.drawCount(), 2);
}

TEST_F(RenderSystemTest, WhatLiesOutsideTheViewIsLeftOut) {
  Attach();
  // The camera: from (0, 1, -10) along +Z, 60 degrees high, 540:960.
  Box("ahead", {0, 1, 0});
  // The next four each fail on a different side: 10 behind the camera; 1210 ahead, past the far
  // plane; 50 to the left where the view reaches about 3.25; and 39 up where it reaches about
  // 5.77.
  Box("behind", {0, 1, -20});
  Box("beyondFar", {0, 1, 1200});
  Box("farLeft", {-50, 1, 0});
  Box("above", {0, 40, 0});
  // At distance 10 the half height is 10 * tan(30), about 5.77, and the half width 5.77 * 540 /
  // 960, about 3.25. The centre at -3.3 is just outside, so a test of centres alone would wrongly
  // drop this box.
  Box("edge", {-3.3f, 1, 0});  // mostly off the left edge, a corner inside
  Frames(1);
  EXPECT_EQ(LastOpaque(), (std::vector<std::string>{"ahead", "edge"}));
}

// Notes the position of each view it is told about, so a test can see how often and in what order
// the calls came.
class ViewHearer : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;
  std::vector<Vector3> heard;
  void OnWillRenderView(const RenderView& view) override { heard.push_back(view.position); }
};

TEST_F(RenderSystemTest, RenderersHearEachViewBeforeItLooks) {
  Attach();
  auto& go = Make("hearer");
  go.AddComponent<MeshFilter>().SetSharedMesh(Mesh::Box());
  auto& r = go.AddComponent<ViewHearer>();
  // Two cameras on opposite sides of the origin, facing each other: a turn of 180 degrees about Y
  // makes the second look along -Z.
  render.SetViewSource([](int, int) {
    return std::vector<RenderView>{RenderView::FromPose({0, 0, -5}, math::Identity(), 60, 1),
                                   RenderView::FromPose({0, 0, 5}, math::Euler(0, 180, 0), 60, 1)};
  });
  Frames(1);
  EXPECT_EQ(r.heard, (std::vector<Vector3>{{0, 0, -5}, {0, 0, 5}}));
  EXPECT_EQ(render.drawCount(), 2) << "seen from both sides";
  r.SetEnabled(false);
  Frames(1);
  // The count stays at 2 after another frame, so a disabled renderer is no longer told about
  // views.
  EXPECT_EQ(r.heard.size(), 2u);
}

// A renderer that switches others on or off while a view gathers.
class ViewSwitcher : public MeshRenderer {
 public:
  using MeshRenderer::MeshRenderer;
  // Runs each time a view is about to gather; left empty, it does nothing.
  std::function<void()> onView;
  void OnWillRenderView(const RenderView&) override {
    if (onView) onView();
  }
};

// An action on the target, performed while the first view is gathering. The flag also sets the
// start: true means the target begins disabled, and the action is expected to bring it in.
struct SwitchCase {
  std::string name;
  std::function<void(MeshRenderer& target, Context&)> act;
  bool drawnNextFrame;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class MidViewSwitchTest : public RenderSystemTest,
                          public ::testing::WithParamInterface<SwitchCase> {};

// The switcher gathers first (it was made first); what it switches off is
// not drawn in that view, what it switches on waits for the next.
TEST_P(MidViewSwitchTest, TakesEffectAtOnceForWhatLeavesAndNextViewForWhatJoins) {
  Attach();
  auto& go = Make("switcher");
  auto mesh = Mesh::Box();
  // Box would add a plain MeshRenderer, so the switcher is put together by hand, and its mesh
  // needs a name for the recorder.
  mesh->name = "switcher";
  go.AddComponent<MeshFilter>().SetSharedMesh(mesh);
  auto& switcher = go.AddComponent<ViewSwitcher>();
  // Distances of 10, 15 and 19 from the camera fix the drawn order as switcher, target, other,
  // independently of the switching.
  MeshRenderer& target = Box("target", {0, 0, 5});
  Box("other", {0, 0, 9});
  const bool startsOn = GetParam().drawnNextFrame;
  if (startsOn) target.SetEnabled(false);
  bool once = true;
  switcher.onView = [&] {
    // std::exchange returns the old value and stores false, so the action runs in the first view
    // alone. Repeating it would use the target after the destroying cases have removed it.
    if (std::exchange(once, false)) GetParam().act(target, ctx);
  };
  Frames(1);
  // The same list fits both kinds of case: a target that leaves is dropped from this view, and one
  // that joins is not in it yet.
  EXPECT_EQ(LastOpaque(), (std::vector<std::string>{"switcher", "other"}));
  Frames(1);
  const auto expected = startsOn ? std::vector<std::string>{"switcher", "target", "other"}
                                 : std::vector<std::string>{"switcher", "other"};
  EXPECT_EQ(LastOpaque(), expected);
}

// "Enabled" is the one case that starts with the target off; the others start with it on and
// remove it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidViewSwitchTest,
    ::testing::Values(
        SwitchCase{"Disabled", [](MeshRenderer& t, Context&) { t.SetEnabled(false); }, false},
        SwitchCase{"Deactivated",
                   [](MeshRenderer& t, Context&) { t.gameObject().SetActive(false); }, false},
        SwitchCase{"Destroyed", [](MeshRenderer& t, Context& c) { c.Destroy(t.gameObject()); },
                   false},
        SwitchCase{"DestroyedNow",
                   [](MeshRenderer& t, Context& c) { c.DestroyImmediate(t.gameObject()); }, false},
        SwitchCase{"Enabled", [](MeshRenderer& t, Context&) { t.SetEnabled(true); }, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderSystemTest, EqualDepthsDrawInCreationOrderWhateverTheEnablingOrder) {
  Attach();
  MeshRenderer& first = Box("first", {0, 0, 5});
  MeshRenderer& second = Box("second", {0, 0, 5});
  // Switching off and on again makes "first" the latest to be enabled. If ties followed enabling,
  // "second" would now be drawn first.
  first.SetEnabled(false);
  first.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(LastOpaque(), (std::vector<std::string>{"first", "second"}));
  camera->depth = 1;
  auto& other = Make("other camera").AddComponent<Camera>();
  other.transform().SetPosition({0, 1, -20});
  other.depth = 1;
  // The same tie for cameras: both have depth 1, and the fixture's camera has just been enabled
  // again after the other.
  camera->SetEnabled(false);
  camera->SetEnabled(true);
  const auto views = render.Views();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].position, Vector3(0, 1, -10)) << "the camera made first, switched or not";
  (void)second;
}

TEST_F(RenderSystemTest, EnabledCamerasDrawLowestDepthFirst) {
  Attach();
  Box("a", {0, 1, 0});
  camera->depth = 2;
  camera->backgroundColor = Color::Red();
  auto& second = Make("second").AddComponent<Camera>();
  second.transform().SetPosition({0, 1, -5});
  // Made later than the fixture's camera but with the lower depth, 1 against 2, so its view comes
  // first.
  second.depth = 1;
  auto& off = Make("off").AddComponent<Camera>();
  off.SetEnabled(false);
  const auto views = render.Views();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].position, Vector3(0, 1, -5));
  EXPECT_EQ(views[1].clearColor, Color::Red());
  EXPECT_TRUE(views[0].clear);
  EXPECT_FALSE(views[1].clear) << "a later camera draws over the first";
  // Depth is still cleared for the later view, so what the first camera drew cannot hide its
  // objects, while the colours already drawn remain.
  EXPECT_TRUE(views[1].clearDepth);
  Frames(1);
  EXPECT_EQ(render.drawCount(), 2);

  // One camera goes by its object and the other by its component; either way it must give no view.
  camera->gameObject().SetActive(false);
  second.SetEnabled(false);
  // The recorder still holds the views of the previous frame, which would spoil the check for
  // none.
  backend.views.clear();
  Frames(1);
  EXPECT_TRUE(backend.views.empty()) << "no camera, nothing drawn";
}

// What the renderer draws lands where the camera says a point is on screen.
TEST_F(RenderSystemTest, CameraViewsAgreeWithTheCamerasScreenPoints) {
  // The screen must have the same 540:960 shape as the view built below, or the two ways of
  // finding a pixel would not agree.
  ctx.Get<Screen>().SetSize(540, 960);
  camera->transform().SetEulerAngles({20, 30, 0});
  for (bool ortho : {false, true}) {
    camera->orthographic = ortho;
    const RenderView v = RenderView::FromCamera(*camera, 540.0f / 960.0f);
    for (const Vector3& p : {Vector3(0, 0, 5), Vector3(2, -1, 8), Vector3(-3, 2, 20)}) {
      const Vector4 c = v.projection * v.view * Vector4(p, 1);
      // Dividing by w gives -1 to 1, which is scaled to pixels with y turned over, as row 0 is at
      // the top. A point at (0, 0) lands on pixel (270, 480), and a y of 1 on row 0.
      const Vector2 pixel((c.x / c.w + 1) * 0.5f * 540, (1 - c.y / c.w) * 0.5f * 960);
      const Vector3 expected = camera->WorldToScreenPoint(p);
      EXPECT_NEAR(pixel.x, expected.x, 0.05f) << (ortho ? "ortho " : "perspective ") << p.z;
      EXPECT_NEAR(pixel.y, expected.y, 0.05f) << (ortho ? "ortho " : "perspective ") << p.z;
    }
  }
}

// Captures are read once, after the frame's drawing and debug GUI.
class GuiMark : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // Called without a check for empty, so it must be set before the first frame runs.
  std::function<void()> onGui;
  void OnGUI() override { onGui(); }
};

TEST_F(RenderSystemTest, CaptureIsSavedAtTheEndOfTheFrame) {
  Attach();
  const auto dir = std::filesystem::temp_directory_path() / "render_capture_test";
  std::filesystem::create_directories(dir);
  const auto a = (dir / "a.png").string(), b = (dir / "b.png").string();
  // Starting at -1 separates "the GUI callback never ran" from "it ran before the pixels were
  // read", which gives 0.
  int readsAtGui = -1;
  Make("gui").AddComponent<GuiMark>().onGui = [&] { readsAtGui = backend.reads; };
  render.CaptureScreenshot(a);
  // Two requests before the same frame share one read of the pixels, and both files are written
  // from it.
  render.CaptureScreenshot(b);
  EXPECT_FALSE(std::filesystem::exists(a));
  Frames(1);
  EXPECT_EQ(readsAtGui, 0);
  EXPECT_EQ(backend.reads, 1);
  Bitmap back;
  std::string error;
  ASSERT_TRUE(Bitmap::Load(b, back, error)) << error;
  EXPECT_EQ(back.width, 4);
  // (3, 1) is the last pixel of the 4 by 2 picture, so the whole size has come through saving and
  // loading.
  EXPECT_EQ(back.GetPixel(3, 1), Color::Red());
  EXPECT_TRUE(std::filesystem::exists(a));
  Frames(1);
  EXPECT_EQ(backend.reads, 1) << "one capture per request";
  // The folder "missing" is never created, so the save fails; that is reported in the log and the
  // frame carries on.
  render.CaptureScreenshot((dir / "missing" / "c.png").string());
  Frames(1);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Error, "screen capture failed"));
  std::filesystem::remove_all(dir);
}

// The projection keeps the engine's left-handed axes: +X right, +Y up on
// screen, +Z into it.
TEST(RenderViewMatrices, LeftHandedCameraSeesRightAsRightAndUpAsUp) {
  const RenderView v = RenderView::FromPose({0, 0, -10}, math::Identity(), 60, 1);
  // Projects a world point and divides by w, giving screen axes that run from -1 to 1.
  const auto ndc = [&](const Vector3& p) {
    const Vector4 c = v.projection * v.view * Vector4(p, 1);
    return Vector3(c) / c.w;
  };
  EXPECT_NEAR(ndc({0, 0, 0}).x, 0.0f, 1e-6f);
  EXPECT_GT(ndc({1, 0, 0}).x, 0.0f);
  EXPECT_GT(ndc({0, 1, 0}).y, 0.0f);
  EXPECT_LT(ndc({0, 0, 0}).z, ndc({0, 0, 10}).z) << "farther is deeper";
  EXPECT_GT(ndc({0, 0, 0}).z, -1.0f);
  // This point is 995 ahead of the camera; a depth below 1 means it still lies before the far
  // plane.
  EXPECT_LT(ndc({0, 0, 985}).z, 1.0f);

  // Turned to look along +X, a point ahead lands in the middle.
  const RenderView turned = RenderView::FromPose({0, 0, 0}, math::Euler(0, 90, 0), 60, 1);
  const Vector4 c = turned.projection * turned.view * Vector4(5, 0, 0, 1);
  EXPECT_NEAR(c.x / c.w, 0.0f, 1e-5f);
  // A point straight behind the camera would also divide to an x of 0, so the sign of w is needed
  // to show that this one is ahead.
  EXPECT_GT(c.w, 0.0f);
  const Vector4 right = turned.projection * turned.view * Vector4(5, 0, -1, 1);
  EXPECT_GT(right.x / right.w, 0.0f) << "-Z is on the right when facing +X";
}

}  // namespace
}  // namespace engine
