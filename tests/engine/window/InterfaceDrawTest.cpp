// The interface drawn in a real window, on an X server of its own (see
// CMakeLists.txt): canvases, the debug GUI and the services' overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/AssetRegistry.h"
#include "engine/input/Screen.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Ads.h"
#include "engine/services/Sdk.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ScrollRect.h"
#include "engine/window/InterfaceLayer.h"
#include "engine/window/WindowHost.h"
#include "tests/engine/window/WindowFixture.h"

namespace engine {
namespace {

using testing::kSky;
// The sky's colour in bytes, 0.2, 0.4 and 0.6 of 255, for comparing with captured pixels.
constexpr int kSkyR = 51, kSkyG = 102, kSkyB = 153;

class DebugLabel : public Behaviour {
 public:
  using Behaviour::Behaviour;
  void OnGUI() override {
    GuiStyle style;
    style.textColor = Color::Red();
    style.fontSize = 40;
    style.fontStyle = FontStyle::Bold;
    // The label test counts red pixels in this same rectangle, so the two must change together.
    Ctx().Get<Gui>().Label(Rect(20, 20, 400, 60), "DEBUG 123", style);
  }
};

class InterfaceFixture : public testing::WindowFixture {
 protected:
  InterfaceFixture() : WindowFixture("interface_test_") {}

  void SetUp() override {
    WindowFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is checked here before
    // the host is used.
    if (HasFatalFailure()) return;
    std::string error;
    ui = InterfaceLayer::Attach(ctx, *host, error);
    ASSERT_NE(ui, nullptr) << error;
    host->RunFrames(3);  // the X server's own map and focus events
  }
  // Takes things down in the reverse of their making: objects, interface layer, window. It also
  // runs when SetUp has failed, and resetting an empty ui does nothing.
  void TearDown() override {
    ctx.DestroyAllImmediate();
    ui.reset();  // before the window it draws in
    WindowFixture::TearDown();
  }

  GameObject& CanvasObject() {
    GameObject& go = ctx.CreateObject("canvas");
    go.AddComponent<RectTransform>();
    go.AddComponent<Canvas>();
    return go;
  }
  // An element at a rectangle in canvas units from the canvas's bottom left.
  GameObject& Element(GameObject& parent, const Rect& r) {
    GameObject& go = ctx.CreateObject("element", &parent.transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vector2(0.0f);
    rt.anchoredPosition = Vector2(r.x, r.y);
    rt.sizeDelta = Vector2(r.width, r.height);
    return go;
  }

  // Compares each colour channel by itself and ignores alpha. The point is not checked against the
  // image's size, so callers stay inside the frame.
  static bool Near(const Bitmap& image, int x, int y, int r, int g, int b, int tolerance = 8) {
    const std::uint8_t* p = image.At(x, y);
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
  }
  // Pixels of a screen rectangle whose colour is not the sky's.
  static int Marked(const Bitmap& image, const Rect& r) {
    int n = 0;
    // The right and bottom edges are left out: a 500 x 100 rectangle visits exactly 50000 pixels.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        // A tight tolerance, so that faint glyph edges count as marked too.
        n += Near(image, x, y, kSkyR, kSkyG, kSkyB, 4) ? 0 : 1;
      }
    }
    return n;
  }
  static int Count(const Bitmap& image, const Rect& r, int cr, int cg, int cb) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        // A wide tolerance, so that pixels slightly blended at a glyph's edge still count as its
        // colour.
        n += Near(image, x, y, cr, cg, cb, 40) ? 1 : 0;
      }
    }
    return n;
  }

  // A left click at a screen point, the X pointer put there first so its
  // own motion events cannot carry the finger away.
  void Click(const Vector2& at) {
    // SDL takes whole pixels, and the centre of a button may fall between two.
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    SDL_WarpMouseInWindow(host->window(), x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    host->HandleEvent(e);
    // The press needs a frame of its own, or press and release would arrive together.
    host->RunFrame();
    // The same event is sent again with a new type, so the release has the press's button and
    // position.
    e.type = SDL_MOUSEBUTTONUP;
    host->HandleEvent(e);
    host->RunFrame();
  }

  // Draws into the host's window, so it must go before the window does.
  std::unique_ptr<InterfaceLayer> ui;
};

TEST_F(InterfaceFixture, RadialFillQuarterAndTextShowOverTheScene) {
  // The screen coordinates in these tests are all worked out for a scale of 540 / 1080 = 0.5.
  ASSERT_EQ(ctx.Get<Screen>().width(), 540);  // the canvas at half its reference size
  GameObject& canvas = CanvasObject();
  // 600 x 600 units at (240, 960): screen (120, 180)-(420, 480), centre (270, 330).
  Image& dial = Element(canvas, {240, 960, 600, 600}).AddComponent<Image>();
  dial.color = Color::Red();
  dial.type = Image::Type::Filled;
  dial.fillMethod = Image::FillMethod::Radial360;
  dial.fillOrigin = 2;  // from the top, clockwise: the top right quarter
  dial.SetFillAmount(0.25f);
  Text& text = Element(canvas, {40, 200, 1000, 200}).AddComponent<Text>();
  // Only "GO" is green, so green pixels can come from nothing but the tag.
  text.text = "Hi <color=#00FF00><b>GO</b></color>";
  text.fontSize = 120;
  text.alignment = TextAnchor::MiddleCenter;
  const Bitmap frame = Capture();

  // 75 pixels right of the centre and 75 above it. The points of the other quarters mirror this
  // one.
  EXPECT_TRUE(Near(frame, 345, 255, 255, 0, 0, 2)) << "inside the filled quarter";
  EXPECT_TRUE(Near(frame, 390, 200, 255, 0, 0, 2)) << "its far corner";
  EXPECT_TRUE(Near(frame, 195, 405, kSkyR, kSkyG, kSkyB)) << "the opposite quarter";
  EXPECT_TRUE(Near(frame, 195, 255, kSkyR, kSkyG, kSkyB)) << "top left quarter";
  EXPECT_TRUE(Near(frame, 345, 405, kSkyR, kSkyG, kSkyB)) << "bottom right quarter";

  // The text's rectangle: (20, 760)-(520, 860) on the screen.
  const Rect textArea(20, 760, 500, 100);
  // A low bound for an area of 50000 pixels, so the check does not hang on the exact font.
  EXPECT_GT(Marked(frame, textArea), 200) << "the text area is not blank";
  EXPECT_GT(Count(frame, textArea, 0, 255, 0), 50) << "the rich-text colour shows";
  // Starts 20 pixels under the text's rectangle, to catch text that is drawn too low or spills
  // out.
  EXPECT_EQ(Marked(frame, Rect(20, 880, 500, 60)), 0) << "nothing below the text";
}

TEST_F(InterfaceFixture, CanvasGroupFadesAndHiddenCanvasesDrawNothing) {
  GameObject& canvas = CanvasObject();
  GameObject& panel = Element(canvas, {0, 0, 1080, 1920});
  panel.AddComponent<CanvasGroup>().alpha = 0.5f;
  panel.AddComponent<Image>().color = Color::White();
  Bitmap frame = Capture();
  // Half white over the sky.
  EXPECT_TRUE(Near(frame, 270, 480, (255 + kSkyR) / 2, (255 + kSkyG) / 2, (255 + kSkyB) / 2, 3));
  // The group and image below stay active themselves; switching off the canvas above them is
  // enough.
  canvas.SetActive(false);
  frame = Capture();
  EXPECT_TRUE(Near(frame, 270, 480, kSkyR, kSkyG, kSkyB, 2));
}

TEST_F(InterfaceFixture, SpritesShowTheirImageUprightAndScrollViewsClip) {
  std::string error;
  // Blue on top and yellow below, so an image drawn upside down shows the colours swapped.
  Bitmap picture(2, 2, Color::Blue());
  picture.SetPixel(0, 1, Color(1, 1, 0));
  picture.SetPixel(1, 1, Color(1, 1, 0));  // the bottom row yellow
  // The folder must exist before the picture can be saved into it.
  std::filesystem::create_directories(dir / "sprites");
  ASSERT_TRUE(picture.SavePng((dir / "sprites/flag.png").string(), error)) << error;
  auto& assets = ctx.Get<AssetRegistry>();
  RegisterRenderAssets(assets);
  // Sprite names are paths under this root, here the test's own folder.
  assets.SetRoot(dir);
  GameObject& canvas = CanvasObject();
  // Screen (20, 80)-(220, 280).
  Element(canvas, {40, 1360, 400, 400}).AddComponent<Image>().sprite = "sprites/flag.png";
  // A view at screen (120, 690)-(420, 840), its content reaching well past it.
  GameObject& view = Element(canvas, {240, 240, 600, 300});
  view.AddComponent<ScrollRect>();
  // Placed from the view's corner, this covers screen (20, 440)-(520, 940). Both sky points
  // checked below lie inside that area, so only clipping by the view can keep them clear.
  Element(view, {-200, -200, 1000, 1000}).AddComponent<Image>().color = Color::Green();
  const Bitmap frame = Capture();

  // Each row of the picture is 100 pixels high on the screen, so y 130 and 230 are the middles of
  // the rows, where smoothing between them does not reach.
  EXPECT_TRUE(Near(frame, 120, 130, 0, 0, 255, 2)) << "the image's top row at the top";
  EXPECT_TRUE(Near(frame, 120, 230, 255, 255, 0, 2)) << "its bottom row at the bottom";
  EXPECT_TRUE(Near(frame, 270, 765, 0, 255, 0, 2)) << "content inside the view";
  EXPECT_TRUE(Near(frame, 60, 765, kSkyR, kSkyG, kSkyB, 2)) << "content left of the view";
  EXPECT_TRUE(Near(frame, 270, 600, kSkyR, kSkyG, kSkyB, 2)) << "content above the view";
}

TEST_F(InterfaceFixture, DebugGuiLabelDrawsOverTheCanvas) {
  GameObject& canvas = CanvasObject();
  Element(canvas, {0, 0, 1080, 1920}).AddComponent<Image>().color = Color::Blue();
  ctx.CreateObject("debug").AddComponent<DebugLabel>();
  const Bitmap frame = Capture();
  // Red over a fully blue canvas can only be the label, and it must be drawn later to be seen.
  EXPECT_GT(Count(frame, Rect(20, 20, 400, 60), 255, 0, 0), 100) << "red label text";
  EXPECT_TRUE(Near(frame, 270, 600, 0, 0, 255, 2)) << "the canvas under it";
}

// Without the system's font the built-in one draws, bold included.
TEST_F(InterfaceFixture, TextDrawsWithTheBuiltInFontWhenNoFontFileIsThere) {
  std::string error;
  // A second backend that looks for fonts in the test's folder, where there are none, and so has
  // to fall back.
  auto plain = ImGuiBackend::Create([](const char* name) { return SDL_GL_GetProcAddress(name); },
                                    error, dir.string());
  ASSERT_NE(plain, nullptr) << error;
  EXPECT_FALSE(plain->hasTrueTypeFont());
  // The layer's own backend must have found a font file wherever the system's font folder exists;
  // without that folder either answer will do.
  EXPECT_TRUE(ui->backend().hasTrueTypeFont() ||
              !std::filesystem::exists(ImGuiBackend::kSystemFontDirectory));
  const std::vector<TextRun> runs{{"Plain ", Color::White(), false, 40.0f},
                                  {"Bold", Color::Red(), true, 40.0f}};
  const Rect area(20, 400, 500, 100);
  // Draws one step after the canvases in the same phase. The lambda refers to this test's local
  // variables, so the hook has to be removed before they go.
  const int hook = ctx.AddHook(
      Phase::Draw,
      [&] {
        plain->SetDrawableSize(host->drawableWidth(), host->drawableHeight());
        plain->BeginPass();
        plain->DrawText(area, runs, TextAnchor::MiddleCenter);
        plain->EndPass();
      },
      CanvasRenderer::kDrawOrder + 1);
  const Bitmap frame = Capture();
  ctx.RemoveHook(hook);
  EXPECT_GT(Marked(frame, area), 200);
  EXPECT_GT(Count(frame, area, 255, 0, 0), 50) << "the red bold run";
  EXPECT_EQ(Marked(frame, Rect(20, 520, 500, 100)), 0);
}

TEST_F(InterfaceFixture, StandInAdPanelResolvesByItsFinishButton) {
  ServicesOverlay& overlay = ui->services();
  overlay.resultSeconds = 0.0f;  // the result shows for the frame after the click
  // Placements named here wait for the panel's buttons instead of being settled at once.
  overlay.Present("rewarded");
  std::vector<VideoResult> results;
  ctx.Get<Ads>().ShowRewardedVideo("rewarded", [&](VideoResult r) { results.push_back(r); });
  host->RunFrames(3);
  // Stops the test here if there is no panel, as the button rectangles below would mean nothing.
  ASSERT_TRUE(overlay.adShowing());
  EXPECT_TRUE(results.empty()) << "the ad waits for the panel";
  const Bitmap panel = Capture();
  EXPECT_TRUE(Near(panel, 10, 480, 15, 18, 26, 3)) << "the full-screen panel";
  const Rect finish = overlay.AdButtonRect(ServicesOverlay::AdButton::Finish);
  EXPECT_GT(Marked(panel, finish), 0);

  Click(finish.center());
  EXPECT_TRUE(overlay.resultShowing());
  EXPECT_EQ(overlay.resultText(), "Ad finished");
  host->RunFrames(4);
  // Comparing the whole list also catches a callback that is called twice.
  ASSERT_EQ(results, (std::vector<VideoResult>{VideoResult::Finished}));
  ASSERT_EQ(ctx.Get<Ads>().History().size(), 1u);
  EXPECT_EQ(ctx.Get<Ads>().History()[0].outcome, AdOutcome::Finished);

  // Each later request is held for the panel again, and each button gives
  // its own result; the countdown running out finishes the ad.
  struct Case {
    ServicesOverlay::AdButton button;
    VideoResult result;
  };
  for (const Case& c : {Case{ServicesOverlay::AdButton::Skip, VideoResult::Skipped},
                        Case{ServicesOverlay::AdButton::Fail, VideoResult::Failed}}) {
    // All the requests write into one list, so it is emptied before each.
    results.clear();
    ctx.Get<Ads>().ShowRewardedVideo("rewarded", [&](VideoResult r) { results.push_back(r); });
    host->RunFrames(3);
    ASSERT_TRUE(overlay.adShowing());
    Click(overlay.AdButtonRect(c.button).center());
    host->RunFrames(4);
    EXPECT_EQ(results, (std::vector<VideoResult>{c.result}));
  }
  results.clear();
  // The countdown is over as soon as it starts, so the ad finishes with no click at all.
  overlay.adSeconds = 0.0f;
  ctx.Get<Ads>().ShowRewardedVideo("rewarded", [&](VideoResult r) { results.push_back(r); });
  host->RunFrames(6);
  EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Finished}));
  EXPECT_FALSE(overlay.adShowing());
}

TEST_F(InterfaceFixture, PresentAllShowsAnAdOfAnyPlacement) {
  ServicesOverlay& overlay = ui->services();
  overlay.resultSeconds = 0.0f;
  // Unlike Present, this names no placement, so the one requested below has never been mentioned
  // to the overlay.
  overlay.PresentAll();
  std::vector<VideoResult> results;
  ctx.Get<Ads>().ShowRewardedVideo("reward_from_data",
                                   [&](VideoResult r) { results.push_back(r); });
  host->RunFrames(3);
  ASSERT_TRUE(overlay.adShowing());
  EXPECT_TRUE(results.empty());
  Click(overlay.AdButtonRect(ServicesOverlay::AdButton::Skip).center());
  host->RunFrames(4);
  EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Skipped}));
  EXPECT_FALSE(overlay.adShowing());
}

// A click on the panel must not also press the game's button under it.
TEST_F(InterfaceFixture, PanelKeepsItsClicksFromTheInterfaceBelow) {
  ServicesOverlay& overlay = ui->services();
  overlay.resultSeconds = 0.0f;
  overlay.Present("rewarded");
  GameObject& canvas = CanvasObject();
  // Covers the whole canvas, so any click the panel lets through would be counted.
  GameObject& under = Element(canvas, {0, 0, 1080, 1920});
  under.AddComponent<Image>();
  int clicks = 0;
  under.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  ctx.Get<Ads>().ShowRewardedVideo("rewarded", [](VideoResult) {});
  host->RunFrames(3);
  ASSERT_TRUE(overlay.adShowing());
  Click(overlay.AdButtonRect(ServicesOverlay::AdButton::Finish).center());
  // The click did reach the panel's button, so the zero below is not just a miss.
  EXPECT_FALSE(overlay.adShowing());
  EXPECT_EQ(clicks, 0);
  host->RunFrames(4);
  // The middle of the 540 x 960 window.
  Click({270, 480});
  EXPECT_EQ(clicks, 1) << "once the panel is gone, the button takes clicks again";
}

TEST_F(InterfaceFixture, InfoPopupIsAModalClosedByItsButton) {
  ServicesOverlay& overlay = ui->services();
  int closed = 0;
  ctx.Get<Sdk>().ShowInfoPopup("No connection", [&] { ++closed; });
  host->RunFrames(3);
  ASSERT_TRUE(overlay.popupShowing()) << "a window keeps it open for its button";
  const Bitmap frame = Capture();
  const Rect close = overlay.PopupCloseRect();
  // Ten pixels left of the close button, so inside the popup's box but outside the button.
  EXPECT_TRUE(
      Near(frame, static_cast<int>(close.x) - 10, static_cast<int>(close.y), 242, 242, 247, 3))
      << "the modal's box";
  // A corner far from the box, with the sky at 45 percent: about (22, 45, 68). The whole-number
  // division drops fractions, which the tolerance covers.
  EXPECT_TRUE(Near(frame, 5, 5, kSkyR * 45 / 100, kSkyG * 45 / 100, kSkyB * 45 / 100, 3))
      << "the scene dimmed behind it";
  // Showing the popup must not call back; that waits for the button.
  EXPECT_EQ(closed, 0);

  Click(close.center());
  EXPECT_FALSE(overlay.popupShowing());
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace engine

// The tests bring their own main because the driver call has to come before any of them opens a
// window.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::KeepVideoDriversLoaded();
  return RUN_ALL_TESTS();
}
