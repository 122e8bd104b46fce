// Runs in a real window on an X server of its own (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/data/AssetRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/window/WindowHost.h"
#include "tests/engine/window/WindowFixture.h"

namespace engine {
namespace {

using testing::kSky;

// Drives the engine in a real SDL window and checks the outcome, chiefly by comparing pixels of
// the drawn frame with expected colours. A typical test builds objects through ctx, takes a Bitmap
// with Capture, turns world points into screenshot points with Pixel and hands both to
// ExpectColour or CountColour. Tests that call Capture straight after a change rely on it drawing
// that change. The later tests feed SDL events or application settings to the host, run frames and
// inspect what came of them; AppListener records its callbacks in order there, once Settle has let
// start-up events pass.
class AppListener : public Behaviour {
 public:
  using Behaviour::Behaviour;
  // Holds the callbacks in call order. Settle and the tests empty it between steps, so an expected
  // list covers just the frames run since the last clear.
  std::vector<std::string> log;
  void Update() override { log.push_back("update"); }
  void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
  void OnApplicationFocus(bool f) override { log.push_back(f ? "focus" : "blur"); }
  void OnApplicationQuit() override { log.push_back("quit"); }
};

class WindowFixture : public testing::WindowFixture {
 protected:
  // Builds an object with a mesh filter, a renderer and a material of its own, and returns the
  // renderer so a caller can go on to its transform or swap the material. Two shapes of one colour
  // therefore still hold separate materials until a test makes them share with SetSharedMaterial.
  MeshRenderer& Shape(const std::string& name, std::shared_ptr<Mesh> mesh, const Vector3& at,
                      const Color& color, bool lit = false) {
    auto& go = ctx.CreateObject(name);
    go.transform().SetPosition(at);
    go.AddComponent<MeshFilter>().SetSharedMesh(std::move(mesh));
    auto& r = go.AddComponent<MeshRenderer>();
    auto m = std::make_shared<Material>(ctx, name, color);
    // Unlit by default, so a pixel can be compared with the material's plain colour whatever
    // lights the test adds.
    m->lit = lit;
    r.SetSharedMaterial(m);
    return r;
  }

  // Where a world point lands in the screenshot (top-left origin).
  Vector2 Pixel(const Vector3& world) const {
    // Uses the first view, so there must be at least one. The tests that draw from scene cameras
    // ask those cameras for screen points instead.
    const auto views = ctx.Find<RenderSystem>()->Views();
    const Vector4 c = views[0].projection * views[0].view * Vector4(world, 1.0f);
    const float w = static_cast<float>(host->drawableWidth());
    const float h = static_cast<float>(host->drawableHeight());
    // Divides by w, then maps -1..1 to pixels; y is flipped because clip space points up while
    // image rows run down. In a 540 x 960 window, x 0 and y 0.5 after the divide give pixel (270,
    // 240). The drawable size is read on each call, so this stays right after a resize.
    return {(c.x / c.w + 1.0f) * 0.5f * w, (1.0f - c.y / c.w) * 0.5f * h};
  }

  // Lets the X server's own focus and map events of a new window pass: on a
  // loaded machine they can arrive several frames late.
  void Settle(AppListener& listener) {
    int quiet = 0;
    // Wants five frames in a row that log nothing but one update, and gives up quietly after 200
    // frames, at least a second with the 5 ms delays. Without it a late focus event could slip
    // into a list a test compares exactly.
    for (int frame = 0; frame < 200 && quiet < 5; ++frame) {
      listener.log.clear();
      SDL_Delay(5);
      host->RunFrame();
      const bool onlyUpdate = listener.log == std::vector<std::string>{"update"};
      // A stray event starts the count again: a frame that logs focus and update after four quiet
      // ones puts it back to 0.
      quiet = onlyUpdate ? quiet + 1 : 0;
    }
    listener.log.clear();
  }

  // Rounds the point to the nearest pixel and compares red, green and blue within the tolerance.
  // The bounds check comes first because At would otherwise be given a place outside the image. A
  // failed ASSERT leaves this helper alone, so the calling test carries on with its next check.
  static void ExpectColour(const Bitmap& image, const Vector2& at, int r, int g, int b,
                           const char* what, int tolerance = 2) {
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << what;
    const std::uint8_t* p = image.At(x, y);
    EXPECT_NEAR(p[0], r, tolerance) << what << " red at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << what << " green at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tolerance) << what << " blue at " << x << "," << y;
  }
};

TEST_F(WindowFixture, OpensAPortraitWindowWithAGlContext) {
  EXPECT_FALSE(host->IsHeadless());
  EXPECT_FALSE(ctx.app().isHeadless());
  EXPECT_EQ(host->drawableWidth(), 540);
  EXPECT_EQ(host->drawableHeight(), 960);
  EXPECT_FALSE(host->rendererName().empty());
  EXPECT_TRUE(ctx.Get<RenderSystem>().isDrawing());
  EXPECT_EQ(ctx.Get<RenderSystem>().screenWidth(), 540);
  EXPECT_EQ(ctx.Get<Screen>().width(), 540);
  EXPECT_EQ(ctx.Get<Screen>().height(), 960);
}

// Boxes are one unit across, so their near faces stand at z -0.5; the points sampled below use
// that depth, since under perspective the depth changes where a point lands.
TEST_F(WindowFixture, PrimitivesShowInTheirColoursWhereTheCameraPutsThem) {
  Shape("red box", Mesh::Box(), {-1.5f, 3.0f, 0}, Color::Red());
  Shape("green sphere", Mesh::Sphere(), {1.5f, 3.0f, 0}, Color::Green());
  Shape("blue cylinder", Mesh::Cylinder(), {-1.5f, 0.0f, 0}, Color::Blue());
  // Mirrored, it must still show its outside.
  Shape("mirrored box", Mesh::Box(), {1.5f, 0.0f, 0}, Color::Cyan())
      .transform()
      .SetLocalScale({-1, 1, 1});
  Shape("floor", Mesh::Plane({4, 4}), {0, -3.0f, 0}, Color(1, 1, 0))
      .transform()
      .SetEulerAngles({-90, 0, 0});  // stood up to face the camera
  // Lit: ambient 0.2 plus half the light on a face turned to it.
  ctx.Get<RenderSystem>().ambientLight = Color(0.2f, 0.2f, 0.2f);
  auto& sun = ctx.CreateObject("sun").AddComponent<Light>();
  sun.intensity = 0.5f;  // shining along +Z, onto the faces that look at the camera
  // The last argument makes this the one lit shape here. The others must keep their full colours
  // in spite of the dim ambient light.
  Shape("lit box", Mesh::Box(), {0, -1.5f, 0}, Color::White(), true)
      .transform()
      .SetLocalScale({0.6f, 0.6f, 0.6f});

  host->RunFrames(3);
  const Bitmap frame = Capture();
  ASSERT_EQ(frame.width, 540);
  ASSERT_EQ(frame.height, 960);

  ExpectColour(frame, Pixel({-1.5f, 3.0f, -0.5f}), 255, 0, 0, "red box");
  ExpectColour(frame, Pixel({1.5f, 3.0f, -0.5f}), 0, 255, 0, "green sphere");
  ExpectColour(frame, Pixel({-1.5f, 0.0f, -0.5f}), 0, 0, 255, "blue cylinder");
  ExpectColour(frame, Pixel({1.5f, 0.0f, -0.5f}), 0, 255, 255, "mirrored box");
  ExpectColour(frame, Pixel({0, -3.0f, 0}), 255, 255, 0, "floor");
  // 0.2 ambient + 0.5 light = 0.7, and 0.7 x 255 = 178.5, rounded to 179. Scaled to 0.6, the box
  // has its near face at z -0.3.
  ExpectColour(frame, Pixel({0, -1.5f, -0.3f}), 179, 179, 179, "lit box", 3);
  ExpectColour(frame, {5, 5}, 51, 102, 153, "sky");

  // Not blank: the frame holds many colours.
  int skyPixels = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      // Adds 1 for an exact match with the sky's colour, with no tolerance.
      skyPixels += p[0] == 51 && p[1] == 102 && p[2] == 153;
    }
  }
  // Of the 518,400 pixels in a 540 x 960 frame, fewer than 466,560 and more than 129,600 must be
  // sky. The first bound fails on a blank frame, the second on shapes that swamp the view.
  EXPECT_LT(skyPixels, frame.width * frame.height * 9 / 10);
  EXPECT_GT(skyPixels, frame.width * frame.height / 4);
}

TEST_F(WindowFixture, DisabledDissolvedAndRecolouredRenderers) {
  auto& a = Shape("a", Mesh::Box(), {-1.5f, 0, 0}, Color::Red());
  auto& b = Shape("b", Mesh::Box(), {1.5f, 0, 0}, Color::Red());
  auto& c = Shape("c", Mesh::Box(), {0, 3, 0}, Color::Red());
  b.SetSharedMaterial(a.sharedMaterial());
  // Draws the first state before changing it, so the checks cover renderers that have already been
  // on screen, not just freshly made ones.
  host->RunFrames(2);
  a.SetEnabled(false);
  b.SetColor(Color::Green());
  c.material().SetFloat("_Dissolve", 1.0f);
  const Bitmap frame = Capture();
  ExpectColour(frame, Pixel({-1.5f, 0, -0.5f}), 51, 102, 153, "disabled");
  ExpectColour(frame, Pixel({1.5f, 0, -0.5f}), 0, 255, 0, "recoloured");
  ExpectColour(frame, Pixel({0, 3, -0.5f}), 51, 102, 153, "dissolved");
  // Undoing the dissolve must bring the box back in the next capture, so the value has to be read
  // anew and the renderer must not be dropped for good.
  c.material().SetFloat("_Dissolve", 0.0f);
  const Bitmap again = Capture();
  ExpectColour(again, Pixel({0, 3, -0.5f}), 255, 0, 0, "shown again");
}

// Items that agree on mesh, material state and facing share a draw call;
// each still shows where it stands, turned and lit as itself.
TEST_F(WindowFixture, MatchingItemsShareADrawCallAndEachShowsAsItself) {
  // One mesh object is handed to all the shapes, since items need the same mesh to share a draw
  // call.
  auto box = Mesh::Box();
  auto& first = Shape("first", box, {-2, 3, 0}, Color::Red());
  const auto red = first.sharedMaterial();
  // Shape gives the new object its own material; this replaces it with the first one's, so the
  // five objects made here start out on the same red material as the first.
  const auto share = [&](const char* name, const Vector3& at) -> MeshRenderer& {
    MeshRenderer& r = Shape(name, box, at, Color::Red());
    r.SetSharedMaterial(red);
    return r;
  };
  share("second", {0, 3, 0});
  share("third", {2, 3, 0});
  // A negative scale turns the triangles' winding round, so this box differs in facing and cannot
  // join the other reds.
  share("mirrored", {-2, 0, 0}).transform().SetLocalScale({-1, 1, 1});
  share("recoloured", {0, 0, 0}).SetColor(Color::Green());
  // The plain reds must still show afterwards, so the dissolve has to stay with this renderer and
  // not reach the material it was sharing. The same holds for the green set just above.
  share("dissolved", {2, 0, 0}).material().SetFloat("_Dissolve", 1.0f);
  ctx.Get<RenderSystem>().ambientLight = Color(0.2f, 0.2f, 0.2f);
  ctx.CreateObject("sun").AddComponent<Light>().intensity = 0.5f;
  auto& facing = Shape("facing", box, {-1.5f, -3, 0}, Color::White(), true);
  auto& turned = Shape("turned", box, {1.5f, -3, 0}, Color::White(), true);
  turned.SetSharedMaterial(facing.sharedMaterial());
  turned.transform().SetEulerAngles({0, 45, 0});
  host->RunFrames(2);
  const Bitmap frame = Capture();
  // Eight items go in: three reds, the mirrored, the green, the dissolved and two lit. The reds
  // merge into one call and the lit pair into another, which with the three single ones makes
  // five. The dissolved box counts in both figures although it leaves no pixel.
  EXPECT_EQ(ctx.Get<RenderSystem>().drawCount(), 8);
  EXPECT_EQ(host->drawCalls(), 5) << "three reds, the mirrored, the green, the dissolved, two lit";
  for (const float x : {-2.0f, 0.0f, 2.0f}) {
    ExpectColour(frame, Pixel({x, 3, -0.5f}), 255, 0, 0, "shared red");
  }
  ExpectColour(frame, Pixel({-2, 0, -0.5f}), 255, 0, 0, "mirrored, its outside showing");
  ExpectColour(frame, Pixel({0, 0, -0.5f}), 0, 255, 0, "recoloured");
  ExpectColour(frame, Pixel({2, 0, -0.5f}), 51, 102, 153, "dissolved");
  // Ambient 0.2 plus half the light times the cosine of the face's turn.
  ExpectColour(frame, Pixel({-1.5f, -3, -0.5f}), 179, 179, 179, "facing the light", 3);
  // cos 45 degrees is 0.707, so 0.2 + 0.5 x 0.707 = 0.554, and x 255 gives 141. The turned box
  // points an edge at the camera at x 1.5, z -0.71; sampling at x 1.4 keeps off that edge, and the
  // faces on both sides of it are equally lit.
  ExpectColour(frame, Pixel({1.4f, -3, -0.71f}), 141, 141, 141, "turned 45 degrees", 3);
}

TEST_F(WindowFixture, TransparencyBlendsAndTexturesKeepTheirOrientation) {
  Shape("red", Mesh::Box(), {-1.5f, 0, 0}, Color::Red());
  // Stands at z -1, in front of the red box's near face at -0.5. Half white over red gives 0.5 +
  // 0.5 = 1 for red and 0.5 for green and blue, hence 255, 128, 128.
  auto& glass = Shape("glass", Mesh::Quad({2, 2}), {-1.5f, 0, -1}, Color(1, 1, 1, 0.5f));
  glass.material().renderMode = RenderMode::Transparent;

  // 2 x 2: red, green on top; blue, white below.
  Bitmap image(2, 2);
  image.SetPixel(0, 0, Color::Red());
  image.SetPixel(1, 0, Color::Green());
  image.SetPixel(0, 1, Color::Blue());
  image.SetPixel(1, 1, Color::White());
  std::string error;
  // Goes through a PNG on disk, so the check covers the row order of saving and loading as well as
  // that of drawing.
  ASSERT_TRUE(image.SavePng((dir / "checks.png").string(), error)) << error;
  auto texture = Texture::Load((dir / "checks.png").string(), error);
  ASSERT_NE(texture, nullptr) << error;
  // Point filtering keeps the four texels from blending. On a 2 x 2 quad each covers one unit
  // square, so samples half a unit from the board's centre at x 1.5 land mid-texel.
  texture->filterMode = FilterMode::Point;
  auto& board = Shape("board", Mesh::Quad({2, 2}), {1.5f, 0, 0}, Color::White());
  board.material().mainTexture = texture;

  const Bitmap frame = Capture();
  ExpectColour(frame, Pixel({-1.5f, 0, -1}), 255, 128, 128, "half white over red");
  ExpectColour(frame, Pixel({1.0f, 0.5f, 0}), 255, 0, 0, "texture top left");
  ExpectColour(frame, Pixel({2.0f, 0.5f, 0}), 0, 255, 0, "texture top right");
  ExpectColour(frame, Pixel({1.0f, -0.5f, 0}), 0, 0, 255, "texture bottom left");
  ExpectColour(frame, Pixel({2.0f, -0.5f, 0}), 255, 255, 255, "texture bottom right");
}

TEST_F(WindowFixture, RunTimeMeshesDrawAndRedrawWhenChanged) {
  auto mesh = std::make_shared<Mesh>("ribbon");
  const std::vector<Vector3> strip = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  const std::vector<std::uint32_t> tris = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(mesh->SetArrays(strip, {}, {}, {}, tris));
  Shape("ribbon", mesh, {0, 0, 0}, Color::Red());
  ExpectColour(Capture(), Pixel({0.5f, 0.5f, 0}), 255, 0, 0, "first build");
  // Shrink it to the left half: the right half shows the sky again.
  const std::vector<Vector3> half = {{-1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {0, -1, 0}};
  // Changes the same Mesh object in place, with the same vertex count and the same triangles. The
  // renderer is not told, so the redraw has to notice new contents, not a new size or a new mesh.
  ASSERT_TRUE(mesh->SetArrays(half, {}, {}, {}, tris));
  const Bitmap frame = Capture();
  ExpectColour(frame, Pixel({0.5f, 0.5f, 0}), 51, 102, 153, "rebuilt");
  ExpectColour(frame, Pixel({-0.5f, 0.5f, 0}), 255, 0, 0, "rebuilt");
}

TEST_F(WindowFixture, TheSceneCameraPutsThingsWhereItsScreenPointsSay) {
  // With no view source set, the views come from the scene's Camera components.
  ctx.Get<RenderSystem>().SetViewSource(nullptr);
  auto& eye = ctx.CreateObject("camera");
  eye.SetTag(Camera::kMainCameraTag);
  eye.transform().SetPosition({0, 6, -12});
  eye.transform().SetEulerAngles({20, 10, 0});
  auto& camera = eye.AddComponent<Camera>();
  camera.backgroundColor = Color(0.5f, 0.5f, 0.5f);
  Shape("strip", Mesh::Plane({4, 40}), {0, 0, 10}, Color(0.2f, 0.2f, 0.2f));
  Shape("long box", Mesh::Box({1, 1, 2}), {0, 0.5f, 2}, Color::Red());
  Shape("small box", Mesh::Box(), {1, 0.5f, 8}, Color::Blue());
  const Bitmap frame = Capture();
  // Drops the depth and uses the rest directly as a screenshot position, so WorldToScreenPoint has
  // to agree with the image's top-left origin as well as with the drawn picture.
  const auto at = [&](const Vector3& p) { return Vector2(camera.WorldToScreenPoint(p)); };
  ExpectColour(frame, at({0, 1.0f, 2}), 255, 0, 0, "long box top");
  ExpectColour(frame, at({1, 1.0f, 8}), 0, 0, 255, "small box top");
  ExpectColour(frame, at({-1.5f, 0, 15}), 51, 51, 51, "strip");
  ExpectColour(frame, at({0, 20, 100}), 128, 128, 128, "sky");

  // With its one camera off the frame must be black, neither the old picture nor the grey
  // background. The disabled camera still serves to work out the point.
  camera.SetEnabled(false);
  const Bitmap empty = Capture();
  ExpectColour(empty, at({0, 1.0f, 2}), 0, 0, 0, "no camera");
}

TEST_F(WindowFixture, ResizingChangesTheDrawableTheScreenAndTheCapture) {
  SDL_SetWindowSize(host->window(), 400, 700);
  // The new size arrives through the window system, so a few frames must pass before the host and
  // Screen are asked for it.
  host->RunFrames(3);
  EXPECT_EQ(host->drawableWidth(), 400);
  EXPECT_EQ(host->drawableHeight(), 700);
  EXPECT_EQ(ctx.Get<Screen>().width(), 400);
  Shape("box", Mesh::Box(), {0, 0, 0}, Color::Red());
  const Bitmap frame = Capture();
  EXPECT_EQ(frame.width, 400);
  EXPECT_EQ(frame.height, 700);
  ExpectColour(frame, Pixel({0, 0, -0.5f}), 255, 0, 0, "centre");
  // The last pixel of a 400 x 700 image, at its bottom right: the background must reach the new
  // edges.
  ExpectColour(frame, {399, 699}, 51, 102, 153, "corner");
}

TEST_F(WindowFixture, ALaterCameraDrawsOverTheFirst) {
  ctx.Get<RenderSystem>().SetViewSource(nullptr);
  auto& first = ctx.CreateObject("first").AddComponent<Camera>();
  first.transform().SetPosition({0, 0, -10});
  first.backgroundColor = Color(0.5f, 0.5f, 0.5f);
  auto& second = ctx.CreateObject("second").AddComponent<Camera>();
  second.transform().SetPosition({100, 0, -10});
  // The higher depth makes this camera draw second. It may not wipe what the first drew, which is
  // why the corner is checked for the first camera's grey.
  second.depth = 1;
  Shape("seen by the first", Mesh::Box(), {-1.5f, 0, 0}, Color::Red());
  // The cameras stand 100 units apart, so neither sees the other's box. Relative to its own camera
  // one box is 1.5 to the left and the other 1.5 to the right, so they do not overlap on screen.
  Shape("seen by the second", Mesh::Box(), {101.5f, 0, 0}, Color::Blue());
  const Bitmap frame = Capture();
  ExpectColour(frame, Vector2(first.WorldToScreenPoint({-1.5f, 0, -0.5f})), 255, 0, 0, "first");
  ExpectColour(frame, Vector2(second.WorldToScreenPoint({101.5f, 0, -0.5f})), 0, 0, 255, "second");
  ExpectColour(frame, {5, 5}, 128, 128, 128, "the first camera's background");
}

// Counts pixels of one colour inside a rectangle of the frame.
int CountColour(const Bitmap& image, const Vector2& from, const Vector2& to, int r, int g, int b) {
  int n = 0;
  for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
    for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
      const Color c = image.GetPixel(x, y);
      n += c.R8() == r && c.G8() == g && c.B8() == b;
    }
  }
  return n;
}

TEST_F(WindowFixture, WorldTextAndTrailsShow) {
  auto& label = ctx.CreateObject("label").AddComponent<TextMesh>();
  label.text = "HELLO";
  label.fontSize = 1.5f;
  label.textColor = Color::Yellow();
  label.transform().SetPosition({0, 3, 0});

  auto& tag = ctx.CreateObject("tag").AddComponent<WorldText>();
  tag.text = "<b>GO</b>";
  tag.fontSize = 1.5f;
  tag.color = Color::Green();
  tag.transform().SetPosition({0, 1.5f, 0});

  // A trail turned to face the camera, drawn left to right.
  auto& wheel = ctx.CreateObject("wheel");
  wheel.transform().SetEulerAngles({-90, 0, 0});
  auto& trail = wheel.AddComponent<TrailRenderer>();
  trail.width = 1.0f;
  // Long enough that no point of the trail expires while the frames run, however slow the machine.
  trail.time = 100.0f;
  trail.SetColor(Color::Red());
  trail.material().lit = false;
  // Moves one unit per frame from x -2 to 2, and each of the five frames must leave one point
  // behind.
  for (int i = -2; i <= 2; ++i) {
    wheel.transform().SetPosition({static_cast<float>(i), -1, 0});
    host->RunFrame();
  }
  ASSERT_EQ(trail.positionCount(), 5);
  const Bitmap frame = Capture();
  const Vector2 size = label.size();
  // The label is centred on (0, 3), so half its size either way gives the corners, the higher
  // world y being the top. Color::Yellow is expected as 255, 235, 4, not the pure 255, 255, 0.
  const int yellow = CountColour(frame, Pixel({-size.x / 2, 3 + size.y / 2, 0}),
                                 Pixel({size.x / 2, 3 - size.y / 2, 0}), 255, 235, 4);
  EXPECT_GT(yellow, 100) << "the letters";
  EXPECT_GT(CountColour(frame, Pixel({-1.5f, 2.5f, 0}), Pixel({1.5f, 0.5f, 0}), 0, 255, 0), 100)
      << "the interface's world text";
  ExpectColour(frame, Pixel({0, -1, 0}), 255, 0, 0, "trail middle");
  ExpectColour(frame, Pixel({-1.5f, -1, 0}), 255, 0, 0, "trail tail");
  // The trail is 1 wide about y -1, from -1.5 to -0.5, so y -2 is clear of it.
  ExpectColour(frame, Pixel({0, -2, 0}), 51, 102, 153, "beside the trail");
}

TEST_F(WindowFixture, ImagesOnNoCanvasShowInTheWorldWithColourSpriteAndFill) {
  std::string error;
  Bitmap picture(2, 2, Color::Blue());
  picture.SetPixel(0, 1, Color(1, 1, 0));
  picture.SetPixel(1, 1, Color(1, 1, 0));  // the bottom row yellow
  ASSERT_TRUE(picture.SavePng((dir / "flag.png").string(), error)) << error;
  auto& assets = ctx.Get<AssetRegistry>();
  RegisterRenderAssets(assets);
  // Makes the test's folder the root, so the sprite can be named by its bare file name.
  assets.SetRoot(dir);

  auto& plain = ctx.CreateObject("plain").AddComponent<Image>();
  plain.color = Color::Red();
  plain.transform().SetPosition({-1.5f, 0, 0});
  auto& flag = ctx.CreateObject("flag").AddComponent<Image>();
  flag.sprite = "flag.png";
  flag.transform().SetPosition({1.5f, 0, 0});
  flag.transform().SetLocalScale({2, 2, 1});
  // A ring filled a quarter, clockwise from the top: the top right quarter.
  auto& ring = ctx.CreateObject("ring").AddComponent<Image>();
  ring.color = Color::Green();
  ring.type = Image::Type::Filled;
  ring.fillMethod = Image::FillMethod::Radial360;
  ring.fillOrigin = 2;
  ring.SetFillAmount(0.25f);
  ring.transform().SetPosition({0, 3, 0});
  ring.transform().SetLocalScale({2, 2, 1});

  Bitmap frame = Capture();
  ExpectColour(frame, Pixel({-1.5f, 0, 0}), 255, 0, 0, "a plain image in its colour");
  // Unscaled, the image is one unit wide about x -1.5 and ends at -1, so -0.9 already shows the
  // sky.
  ExpectColour(frame, Pixel({-0.9f, 0, 0}), 51, 102, 153, "a unit quad");
  ExpectColour(frame, Pixel({1.5f, 0.5f, 0}), 0, 0, 255, "the sprite's top row at the top", 6);
  ExpectColour(frame, Pixel({1.5f, -0.5f, 0}), 255, 255, 0, "its bottom row at the bottom", 6);
  // Scaled by 2 about (0, 3), the ring spans x -1 to 1 and y 2 to 4; the sampled points are the
  // middles of its quarters.
  ExpectColour(frame, Pixel({0.5f, 3.5f, 0}), 0, 255, 0, "the filled quarter");
  ExpectColour(frame, Pixel({-0.5f, 3.5f, 0}), 51, 102, 153, "top left unfilled");
  ExpectColour(frame, Pixel({0.5f, 2.5f, 0}), 51, 102, 153, "bottom right unfilled");

  // A fill the other way round still faces the camera.
  ring.fillClockwise = false;
  plain.color = Color(1, 0, 0, 0.5f);
  frame = Capture();
  ExpectColour(frame, Pixel({-0.5f, 3.5f, 0}), 0, 255, 0, "counter-clockwise quarter");
  ExpectColour(frame, Pixel({0.5f, 3.5f, 0}), 51, 102, 153, "now unfilled");
  // Half red over the sky's 51, 102, 153 gives 127.5 + 25.5 = 153, then 51 and 76.5; the tolerance
  // takes up the rounding.
  ExpectColour(frame, Pixel({-1.5f, 0, 0}), 153, 51, 76, "half red over the sky");
}

TEST_F(WindowFixture, ASpriteRendererStretchesItsQuadToItsSize) {
  auto& bar = ctx.CreateObject("bar").AddComponent<SpriteRenderer>();
  bar.color = Color::Green();
  bar.size = {1.0f, 3.0f};
  Bitmap frame = Capture();
  // A 1 x 3 bar about the origin reaches 1.5 up and 0.5 sideways, so 1.3 is inside and 0.7
  // outside. At size 1 x 1 below, the same 1.3 is outside.
  ExpectColour(frame, Pixel({0, 1.3f, 0}), 0, 255, 0, "within its height");
  ExpectColour(frame, Pixel({0.7f, 0, 0}), 51, 102, 153, "outside its width");

  bar.size = {1.0f, 1.0f};
  frame = Capture();
  ExpectColour(frame, Pixel({0, 1.3f, 0}), 51, 102, 153, "shrunk again");
  bar.color = Color::Red();
  frame = Capture();
  ExpectColour(frame, Pixel({0, 0, 0}), 255, 0, 0, "a new colour");
  bar.SetEnabled(false);
  frame = Capture();
  ExpectColour(frame, Pixel({0, 0, 0}), 51, 102, 153, "disabled");
}

TEST_F(WindowFixture, AnOutlineRimsItsObjectsMeshes) {
  auto& box = Shape("box", Mesh::Box(), {0, 0, 0}, Color::Red());
  auto& outline = box.gameObject().AddComponent<Outline>();
  outline.color = Color::Green();
  outline.width = 0.2f;
  auto& child = Shape("child", Mesh::Box(), {0, -2.5f, 0}, Color::Blue());
  // The child has no Outline of its own; its rim must come from the parent's, which makes the
  // parenting necessary.
  child.transform().SetParent(&box.transform(), true);

  Bitmap frame = Capture();
  ExpectColour(frame, Pixel({0, 0, -0.5f}), 255, 0, 0, "the box itself");
  // The box ends at 0.5 and the rim adds 0.2, so it runs to about 0.7: 0.62 is on it and 1.0 is
  // past it.
  ExpectColour(frame, Pixel({0.62f, 0, -0.5f}), 0, 255, 0, "its rim");
  ExpectColour(frame, Pixel({0, 0.62f, -0.5f}), 0, 255, 0, "its rim above");
  ExpectColour(frame, Pixel({0.62f, -2.5f, -0.5f}), 0, 255, 0, "a child's rim");
  ExpectColour(frame, Pixel({1.0f, 0, -0.5f}), 51, 102, 153, "past the rim");

  outline.SetEnabled(false);
  frame = Capture();
  ExpectColour(frame, Pixel({0.62f, 0, -0.5f}), 51, 102, 153, "no rim when disabled");
  ExpectColour(frame, Pixel({0, 0, -0.5f}), 255, 0, 0, "the box without it");
}

TEST_F(WindowFixture, ParticlesShowAsBillboards) {
  auto& go = ctx.CreateObject("sparks");
  go.transform().SetPosition({0, -2, 0});
  auto& system = go.AddComponent<ParticleSystem>();
  // Stopped while the burst and the look are set, so that Play starts with these values.
  system.Stop();
  system.burstCount = 30;
  auto& look = go.AddComponent<ParticleRenderer>();
  look.startSize = look.endSize = 0.4f;
  look.startColor = look.endColor = Color::Red();
  look.gravity = 0.0f;
  // A loaded machine's long frames would age the sparks past their life.
  host->SetFixedFrameTime(1.0 / 60.0);
  system.Play();
  // Twenty frames of 1/60 s age the sparks by a third of a second.
  host->RunFrames(20);
  const Bitmap frame = Capture();
  // Counts red over a wide area instead of checking one pixel, so the test need not know where
  // each spark flies.
  EXPECT_GT(CountColour(frame, Pixel({-3, 4, 0}), Pixel({3, -2.5f, 0}), 255, 0, 0), 200);
  ExpectColour(frame, Pixel({2.5f, -4.5f, 0}), 51, 102, 153, "away from them");
}

// Fills in just the type and the window event code; everything else stays zero, including the
// window id.
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST_F(WindowFixture, WindowEventsBecomeApplicationCallsAtTheFrameBoundary) {
  auto& l = ctx.CreateObject("listener").AddComponent<AppListener>();
  Settle(l);
  host->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  host->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  host->HandleEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(l.log.empty()) << "nothing inside the event";
  host->RunFrame();
  host->HandleEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
  host->HandleEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  host->RunFrame();
  // The repeated focus loss gives one blur. Both calls come at the start of the first frame, ahead
  // of an update that still runs despite the pause; the second frame delivers resume and focus in
  // the order their events came.
  EXPECT_EQ(l.log,
            (std::vector<std::string>{"blur", "pause", "update", "resume", "focus", "update"}));
  EXPECT_TRUE(ctx.app().isFocused());
  EXPECT_FALSE(ctx.app().isPaused());

  l.log.clear();
  host->HandleEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
  host->RunFrame();
  EXPECT_FALSE(host->Running());
  // Further frames after the close must add neither an update nor a second quit.
  host->RunFrames(3);
  EXPECT_EQ(l.log, (std::vector<std::string>{"quit"}));
}

TEST_F(WindowFixture, QuitThroughTheEventQueueAndFromGameCode) {
  auto& l = ctx.CreateObject("listener").AddComponent<AppListener>();
  Settle(l);
  ctx.app().Quit();
  host->RunFrame();
  EXPECT_FALSE(host->Running());
  // Quitting from code lets the frame finish its update first, whereas the window's close event in
  // the test above gives quit with no update.
  EXPECT_EQ(l.log, (std::vector<std::string>{"update", "quit"}));
}

TEST_F(WindowFixture, QueuedQuitEventStopsTheHostAndTheHookSeesIt) {
  std::vector<Uint32> hooked;
  host->SetEventHook([&](const SDL_Event& e) { hooked.push_back(e.type); });
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  host->RunFrame();
  EXPECT_FALSE(host->Running());
  // Looks for the quit among the hooked events, as the window system may have queued others before
  // it.
  EXPECT_NE(std::find(hooked.begin(), hooked.end(), Uint32{SDL_QUIT}), hooked.end());
  EXPECT_NE(host->glContext(), nullptr);
}

TEST_F(WindowFixture, MouseReachesTheInputSinkAndF11IsTheHosts) {
  std::vector<WindowInputEvent> seen;
  host->SetInputSink([&](const WindowInputEvent& e) { seen.push_back(e); });
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 200;
  SDL_PushEvent(&down);
  host->RunFrame();
  // The X server may add pointer moves of its own; look for ours.
  const auto finger = std::find_if(seen.begin(), seen.end(), [](const WindowInputEvent& e) {
    return e.type == WindowInputType::FingerDown;
  });
  ASSERT_NE(finger, seen.end());
  // The left mouse button is passed on as finger 0, with the window position unchanged.
  EXPECT_EQ(finger->finger, 0);
  EXPECT_EQ(finger->position, Vector2(100, 200));
  const Touch* touch = ctx.Get<Input>().FindTouch(0);
  ASSERT_NE(touch, nullptr) << "the Input service has it in the same frame";
  EXPECT_EQ(touch->pressPosition, Vector2(100, 200));  // the X pointer may have moved it since

  seen.clear();
  SDL_Event f11{};
  f11.type = SDL_KEYDOWN;
  f11.key.keysym.sym = SDLK_F11;
  // Handed straight to the host with no frame run, so pointer events from the X server cannot get
  // into the list that must stay empty. Each press toggles full screen at once.
  host->HandleEvent(f11);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(host->fullscreen());
  host->HandleEvent(f11);
  EXPECT_FALSE(host->fullscreen());
}

TEST_F(WindowFixture, FrameRateVerticalSyncAndSleepFollowTheApplication) {
  ctx.app().vSyncCount = 0;
  ctx.app().targetFrameRate = 30;
  host->RunFrames(4);
  EXPECT_EQ(host->swapInterval(), 0);
  // At 30 frames a second a frame should last 33.3 ms; the 2 ms of slack accepts 31.3 ms and up.
  // With vertical sync off, the host has to do this waiting itself.
  EXPECT_GE(host->lastFrameSeconds(), 1.0 / 30.0 - 0.002);
  EXPECT_NEAR(ctx.time().unscaledDeltaTime(), host->lastFrameSeconds(), 1e-6);
  ctx.app().vSyncCount = 1;
  host->RunFrame();
  EXPECT_EQ(host->swapInterval(), 1);

  // The setting takes effect when a frame runs, hence the RunFrame after each change. -1 must hold
  // the screen saver off and -2 must allow it again.
  ctx.app().sleepTimeout = -1;
  host->RunFrame();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  ctx.app().sleepTimeout = -2;
  host->RunFrame();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace engine

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Has to come before the tests run, since their fixtures open the windows.
  engine::KeepVideoDriversLoaded();
  return RUN_ALL_TESTS();
}
