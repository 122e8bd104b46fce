/*
 * Builds small canvas hierarchies and checks the numbers the interface code derives from them:
 * scaled screen rectangles, anchored positions, the covered part of a filled image, combined alpha
 * and scroll offsets. A test sets plain fields on components and then reads the result back
 * through an accessor, so most checks need no frame to run. Tweens are the exception: they move on
 * as the host runs, and their tests run it for longer than the tween lasts. Two table-driven
 * suites feed one test body with named cases.
 */
#include "engine/tween/TweenManager.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

class CanvasTest : public testing::UiFixture {};

// A centred 200 x 100 box with a 300-unit offset up, on screens of two sizes.
struct ScaleCase {
  // Ends up in the test's name through the lambda at the end of the suite, so it must be unique
  // and made of letters and digits.
  const char* name;
  int width;
  int height;
  // 0 scales by the width ratio alone, 1 by the height ratio alone.
  float match;
  float scale;
  // In pixels, y down from the top of the screen, so x and y are the top left corner.
  Rect screenRect;
};

class CanvasScaleTest : public CanvasTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaleTest, ReferenceResolutionScaledToTheScreen) {
  const ScaleCase& c = GetParam();
  ctx.Get<Screen>().SetSize(c.width, c.height);
  canvas->matchWidthOrHeight = c.match;
  GameObject& box = Make("box", &canvasObject->transform());
  auto& rt = box.AddComponent<RectTransform>();
  rt.sizeDelta = Vector2(200.0f, 100.0f);
  rt.anchoredPosition = Vector2(0.0f, 300.0f);
  // Checked before the rectangle, so a wrong scale shows up by itself and not just as four wrong
  // edges.
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
  const Rect r = rt.ScreenRect();
  EXPECT_NEAR(r.x, c.screenRect.x, 1e-2f);
  EXPECT_NEAR(r.y, c.screenRect.y, 1e-2f);
  EXPECT_NEAR(r.width, c.screenRect.width, 1e-2f);
  EXPECT_NEAR(r.height, c.screenRect.height, 1e-2f);
}

// By height the scale is 1080 / 1920 = 0.5625. The box's centre is 300 * 0.5625 = 168.75 pixels
// above the middle, at y 540 - 168.75 = 371.25, and half its height is 28.125, which puts its top
// at 343.125. By width the same offset grows to 533.33 pixels, so the top ends above the screen at
// -82.2222.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScaleTest,
    ::testing::Values(ScaleCase{"Reference", 1080, 1920, 0.0f, 1.0f, Rect(440, 610, 200, 100)},
                      ScaleCase{"HalfSize", 540, 960, 0.0f, 0.5f, Rect(220, 305, 100, 50)},
                      // A landscape window matched by width: 1920 / 1080 wide.
                      ScaleCase{"LandscapeByWidth", 1920, 1080, 0.0f, 1.7777778f,
                                Rect(782.2222f, -82.2222f, 355.5556f, 177.7778f)},
                      ScaleCase{"LandscapeByHeight", 1920, 1080, 1.0f, 0.5625f,
                                Rect(903.75f, 343.125f, 112.5f, 56.25f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, AnchorsPivotAndCorners) {
  // Stretched to the parent with a 10-unit inset, then a child in its top
  // right corner with its pivot there.
  GameObject& panel = Make("panel", &canvasObject->transform());
  auto& p = panel.AddComponent<RectTransform>();
  p.anchorMin = Vector2(0.0f);
  p.anchorMax = Vector2(1.0f);
  // With the anchors at opposite corners sizeDelta is added to the parent's size: 1080 - 20 = 1060
  // and 1920 - 20 = 1900, centred by the default pivot.
  p.sizeDelta = Vector2(-20.0f);
  EXPECT_EQ(p.CanvasRect(), Rect(10, 10, 1060, 1900));
  GameObject& badge = Make("badge", &panel.transform());
  auto& b = badge.AddComponent<RectTransform>();
  // All three at one corner make anchoredPosition the offset from the panel's top right, (1070,
  // 1910), to the badge's own: (1065, 1905). Taking off the size of 50 x 40 gives (1015, 1865).
  b.anchorMin = b.anchorMax = b.pivot = Vector2(1.0f);
  b.sizeDelta = Vector2(50.0f, 40.0f);
  b.anchoredPosition = Vector2(-5.0f, -5.0f);
  EXPECT_EQ(b.CanvasRect(), Rect(1015, 1865, 50, 40));
  // rect() is relative to the pivot, so a top right pivot leaves the whole rectangle at negative
  // coordinates.
  EXPECT_EQ(b.rect(), Rect(-50, -40, 50, 40));
  const auto corners = b.GetWorldCorners();
  EXPECT_EQ(corners[0], Vector3(1015, 1920 - 1865, 0));  // bottom left, y down
  EXPECT_EQ(corners[2], Vector3(1065, 1920 - 1905, 0));  // top right
  // True picks the horizontal axis. The anchors coincide, so the new width does not depend on the
  // panel's.
  b.SetSizeWithCurrentAnchors(true, 80.0f);
  EXPECT_FLOAT_EQ(b.size().x, 80.0f);
}

struct FillCase {
  const char* name;
  Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  // A fraction of the image's rectangle from its bottom left corner, y up.
  Vector2 point;
  bool covered;
};

class FillTest : public CanvasTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FilledPart) {
  const FillCase& c = GetParam();
  Image& img = ImageAt("bar", Rect(0, 0, 100, 100));
  img.type = Image::Type::Filled;
  img.fillMethod = c.method;
  img.fillOrigin = c.origin;
  img.fillClockwise = c.clockwise;
  // The amount goes through a setter, unlike the fields above, because it is clamped.
  img.SetFillAmount(c.amount);
  EXPECT_EQ(img.FillCovers(c.point), c.covered);
}

using FM = Image::FillMethod;
// For RadialLeft the point lies 0.4 left of the centre and 0.05 below it, about 83 degrees
// clockwise from the bottom. The fill reaches 0.3 * 360 = 108 degrees, so the point is covered.
// Its mirror image on the right is at about 277 degrees and is covered only when the fill runs the
// other way.
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(FillCase{"LeftIn", FM::Horizontal, 0, true, 0.3f, {0.2f, 0.5f}, true},
                      FillCase{"LeftOut", FM::Horizontal, 0, true, 0.3f, {0.4f, 0.5f}, false},
                      FillCase{"RightIn", FM::Horizontal, 1, true, 0.3f, {0.8f, 0.5f}, true},
                      FillCase{"BottomIn", FM::Vertical, 0, true, 0.5f, {0.5f, 0.4f}, true},
                      FillCase{"TopOut", FM::Vertical, 1, true, 0.5f, {0.5f, 0.4f}, false},
                      // From the bottom, clockwise: a quarter reaches the left.
                      FillCase{"RadialLeft", FM::Radial360, 0, true, 0.3f, {0.1f, 0.45f}, true},
                      FillCase{"RadialRight", FM::Radial360, 0, true, 0.3f, {0.9f, 0.45f}, false},
                      FillCase{"RadialCcw", FM::Radial360, 0, false, 0.3f, {0.9f, 0.45f}, true},
                      FillCase{"Radial90", FM::Radial90, 0, true, 0.4f, {0.1f, 0.9f}, true},
                      FillCase{"Radial90Out", FM::Radial90, 0, true, 0.4f, {0.9f, 0.1f}, false},
                      FillCase{"Radial180", FM::Radial180, 0, true, 0.4f, {0.1f, 0.2f}, true},
                      FillCase{"Radial180Out", FM::Radial180, 0, true, 0.4f, {0.9f, 0.2f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasTest, FillAmountIsClampedAndTweened) {
  Image& img = ImageAt("bar", Rect(0, 0, 100, 100));
  img.SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
  DOFillAmount(img, 0.25f, 0.5f).SetEase(Ease::Linear);
  DOColor(img, Color::Red(), 0.5f);
  // Twice the length of both tweens, so the end values are reached exactly.
  host.RunSeconds(1.0);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.25f);
  EXPECT_EQ(img.color, Color::Red());
  // A tween of a destroyed image stops with it.
  DOFillAmount(img, 1.0f, 1.0f);
  // Nothing is checked after this: the test passes if the running tween does not touch the
  // destroyed image in the frames that follow.
  ctx.Destroy(img.gameObject());
  host.RunSeconds(0.5);
}

TEST_F(CanvasTest, CanvasGroupAlphaMultiplies) {
  GameObject& panel = Element("panel", Rect(0, 0, 10, 10));
  panel.AddComponent<CanvasGroup>().alpha = 0.5f;
  Image& img = ImageAt("img", Rect(0, 0, 10, 10), &panel);
  img.color.a = 0.5f;
  // The group's 0.5 times the image's own 0.5.
  EXPECT_FLOAT_EQ(img.EffectiveAlpha(), 0.25f);
  DOFade(*panel.GetComponent<CanvasGroup>(), 0.0f, 0.1f);
  host.RunSeconds(0.3);
  EXPECT_FLOAT_EQ(img.EffectiveAlpha(), 0.0f);
}

TEST_F(CanvasTest, ScrollPositionMovesTheContent) {
  GameObject& view = Element("view", Rect(0, 0, 400, 200));
  auto& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = Element("content", Rect(0, 0, 1400, 200), &view);
  scroll.content = content.GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.0f);
  EXPECT_EQ(scroll.contentSize(), Vector2(1400.0f, 200.0f));
  scroll.SetHorizontalNormalizedPosition(0.5f);
  // The content is 1400 - 400 = 1000 units wider than the view, and half of that is scrolled off
  // to the left.
  EXPECT_FLOAT_EQ(content.GetComponent<RectTransform>()->anchoredPosition.x, -500.0f);
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.5f);
  // Content that fits does not move.
  scroll.SetVerticalNormalizedPosition(1.0f);
  // Content and view are both 200 high, so there is no range to scroll and the position reads 0
  // whatever was set.
  EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.0f);
  DOHorizontalNormalizedPos(scroll, 1.0f, 0.2f);
  host.RunSeconds(0.5);
  EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
