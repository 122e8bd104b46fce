/*
 * Checks what the canvas renderer would draw by looking at its data instead of at pixels. The
 * first tests compare the triangles of a filled image with the image's own test for covered
 * points; the next ones check how tagged text is split into runs of one colour, weight and size.
 * The rest build a small canvas and compare the items that Collect returns: their order, colour,
 * clip, size and texture. Collect is called afresh after a change, with a frame in between where
 * pointer input has to take effect.
 */
#include "engine/render/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Texture.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

// ------------------------------------------------------------ fill shapes

bool InTriangle(const Triangle2& t, const Vector2& p) {
  // The sign says on which side of the line from a to b the point c lies; zero is on the line.
  const auto cross = [](const Vector2& a, const Vector2& b, const Vector2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  const float d0 = cross(t[0], t[1], p), d1 = cross(t[1], t[2], p), d2 = cross(t[2], t[0], p);
  const bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
  // A point is outside when it lies to the left of one edge and to the right of another. The
  // triangles may thus be wound either way, and points on an edge are in.
  return !(neg && pos);
}

bool Drawn(const std::vector<Triangle2>& tris, const Vector2& p) {
  for (const Triangle2& t : tris) {
    if (InTriangle(t, p)) return true;
  }
  return false;
}

struct FillCase {
  const char* name;
  Image::FillMethod method;
};

class FillShapeTest : public ::testing::TestWithParam<FillCase> {
 protected:
  Context ctx;
};

// The drawn shape is exactly what the image's own coverage test takes in,
// for every origin, direction and a spread of amounts.
TEST_P(FillShapeTest, TrianglesCoverWhatTheFillCovers) {
  GameObject& go = ctx.CreateObject("image");
  Image& image = go.AddComponent<Image>();
  image.type = Image::Type::Filled;
  image.fillMethod = GetParam().method;
  for (int origin = 0; origin < 4; ++origin) {
    for (bool clockwise : {true, false}) {
      for (float amount : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.63f, 0.75f, 0.9f, 1.0f}) {
        image.fillOrigin = origin;
        image.fillClockwise = clockwise;
        image.SetFillAmount(amount);
        const auto tris = FillTriangles(image);
        int checked = 0;
        for (int gy = 0; gy < 23; ++gy) {
          for (int gx = 0; gx < 23; ++gx) {
            // The uneven offsets keep the samples off the middle lines and diagonals, where a fill
            // may have its edge: 11.37 / 23 is 0.494, not 0.5. The samples lie between 0.016 and
            // 0.983, so a neighbour 0.01 away is still inside the image.
            const Vector2 p((static_cast<float>(gx) + 0.37f) / 23.0f,
                            (static_cast<float>(gy) + 0.61f) / 23.0f);
            // Points on an edge of the shape may go either way.
            bool sure = true;
            for (const Vector2& d :
                 {Vector2(0.01f, 0), Vector2(-0.01f, 0), Vector2(0, 0.01f), Vector2(0, -0.01f)}) {
              sure = sure && image.FillCovers(p + d) == image.FillCovers(p);
            }
            if (!sure) continue;
            ++checked;
            ASSERT_EQ(Drawn(tris, p), image.FillCovers(p))
                << "origin " << origin << (clockwise ? " cw" : " ccw") << " amount " << amount
                << " at " << p.x << "," << p.y;
          }
        }
        // Of the 23 x 23 = 529 samples more than 400 must have been compared, so a case cannot
        // pass by skipping nearly all of them.
        EXPECT_GT(checked, 400);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, FillShapeTest,
                         ::testing::Values(FillCase{"Horizontal", Image::FillMethod::Horizontal},
                                           FillCase{"Vertical", Image::FillMethod::Vertical},
                                           FillCase{"Radial90", Image::FillMethod::Radial90},
                                           FillCase{"Radial180", Image::FillMethod::Radial180},
                                           FillCase{"Radial360", Image::FillMethod::Radial360}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FillShape, UnfilledTypesDrawTheWholeRectangle) {
  Context ctx;
  Image& image = ctx.CreateObject("image").AddComponent<Image>();
  image.SetFillAmount(0.2f);  // ignored unless Filled
  for (Image::Type type : {Image::Type::Simple, Image::Type::Sliced, Image::Type::Tiled}) {
    image.type = type;
    const auto tris = FillTriangles(image);
    // These points are near two opposite corners, so a shape cut down to a fifth would miss at
    // least one.
    EXPECT_TRUE(Drawn(tris, {0.95f, 0.95f}));
    EXPECT_TRUE(Drawn(tris, {0.05f, 0.05f}));
  }
}

// -------------------------------------------------------------- rich text

struct RichCase {
  const char* name;
  const char* text;
  std::vector<TextRun> runs;
};

// Half faded, so the cases show whether a colour tag keeps the alpha of the text or puts its own
// in place.
constexpr Color kBase{1, 1, 1, 0.5f};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, Runs) {
  EXPECT_EQ(ParseRichText(GetParam().text, kBase, false, 10.0f), GetParam().runs);
}

// A tag's own alpha is multiplied in: hex 80 is 128, and 128 / 255 * 0.5 is about 0.25. Closing a
// tag goes back to the style around it, so c after the nested bold has the base style again.
// Italic leaves no mark in a run; the tag is only taken out. Text on both sides of a dropped
// closing tag joins into one run.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextTest,
    ::testing::Values(RichCase{"Plain", "a b", {{"a b", kBase, false, 10}}},
                      // A tag's colour keeps the text's alpha (a faded group fades it too).
                      RichCase{"Colour",
                               "x<color=#FF0000>red</color>y",
                               {{"x", kBase, false, 10},
                                {"red", {1, 0, 0, 0.5f}, false, 10},
                                {"y", kBase, false, 10}}},
                      RichCase{"ColourWithAlphaAndName",
                               "<color=#00FF0080>g</color><color=blue>b</color>",
                               {{"g", {0, 1, 0, 128.0f / 255.0f * 0.5f}, false, 10},
                                {"b", {0, 0, 1, 0.5f}, false, 10}}},
                      RichCase{"BoldNestedInColour",
                               "<color=#0000FF>a<b>b</b></color>c",
                               {{"a", {0, 0, 1, 0.5f}, false, 10},
                                {"b", {0, 0, 1, 0.5f}, true, 10},
                                {"c", kBase, false, 10}}},
                      RichCase{"SizeAndItalic",
                               "<size=30>big</size><i>it</i>",
                               {{"big", kBase, false, 30}, {"it", kBase, false, 10}}},
                      // Unknown or broken tags stay as text; an unmatched close is harmless.
                      RichCase{"UnknownTagsShown",
                               "a<u>b</b><color=#XYZ>",
                               {{"a<u>b<color=#XYZ>", kBase, false, 10}}},
                      RichCase{"UnclosedBracket", "1 < 2", {{"1 < 2", kBase, false, 10}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichText, OffKeepsTagsAsText) {
  // The base style is bold here, so the bold run comes from that argument and not from the tag,
  // which stays in the text.
  const auto runs = ParseRichText("<b>x</b>", kBase, true, 12.0f, false);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "<b>x</b>");
  EXPECT_TRUE(runs[0].bold);
}

// ------------------------------------------------------------- collecting

class CanvasCollectTest : public testing::UiFixture {
 protected:
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const CanvasItem& item : ctx.Get<CanvasRenderer>().Collect()) {
      // An item goes by its first run of text, or without text by the left edge of its rectangle.
      // at() throws on a text item without runs, which fails the test.
      names.push_back(item.kind == CanvasItem::Kind::Text ? item.runs.at(0).text
                                                          : std::to_string(item.rect.x));
    }
    return names;
  }
  Text& TextAt(const std::string& content, Rect r, GameObject* parent = nullptr) {
    Text& t = Element(content, r, parent).AddComponent<Text>();
    t.text = content;
    return t;
  }
};

TEST_F(CanvasCollectTest, HierarchyOrderInsideACanvasAndCanvasesBySortingOrder) {
  GameObject& second = Make("second canvas");
  second.AddComponent<RectTransform>();
  second.AddComponent<Canvas>().sortingOrder = -1;
  TextAt("below", {0, 0, 100, 100}, &second);
  GameObject& panel = Element("panel", {0, 0, 500, 500});
  TextAt("panel child", {0, 0, 50, 50}, &panel);
  TextAt("later sibling", {0, 0, 50, 50});
  // Added last, yet it must draw before the panel's child: the place in the hierarchy decides, not
  // the order in which components are made.
  panel.AddComponent<Text>().text = "panel";
  EXPECT_EQ(Names(), (std::vector<std::string>{"below", "panel", "panel child", "later sibling"}));
}

TEST_F(CanvasCollectTest, EqualSortingOrdersDrawInHierarchyOrderWhateverTheEnablingOrder) {
  TextAt("first", {0, 0, 10, 10});
  GameObject& second = Make("second canvas");
  second.AddComponent<RectTransform>();
  second.AddComponent<Canvas>();
  TextAt("second", {0, 0, 10, 10}, &second);
  // Off and on again makes the first canvas the last one enabled, which must not put it after the
  // second.
  canvas->SetEnabled(false);
  canvas->SetEnabled(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));
  // Moved under a root made later, the first canvas now comes second.
  GameObject& holder = Make("holder");
  canvasObject->transform().SetParent(&holder.transform());
  EXPECT_EQ(Names(), (std::vector<std::string>{"second", "first"}));
}

TEST_F(CanvasCollectTest, InactiveDisabledAndFullyFadedAreLeftOut) {
  TextAt("shown", {0, 0, 10, 10});
  TextAt("inactive", {0, 0, 10, 10}).gameObject().SetActive(false);
  TextAt("disabled", {0, 0, 10, 10}).SetEnabled(false);
  GameObject& faded = Element("faded", {0, 0, 10, 10});
  faded.AddComponent<CanvasGroup>().alpha = 0.0f;
  TextAt("under faded", {0, 0, 10, 10}, &faded);
  EXPECT_EQ(Names(), (std::vector<std::string>{"shown"}));
}

TEST_F(CanvasCollectTest, CanvasGroupAlphaAndButtonStatesTintImages) {
  GameObject& group = Element("group", {0, 0, 600, 600});
  group.AddComponent<CanvasGroup>().alpha = 0.5f;
  Image& plain = ImageAt("plain", {0, 0, 100, 100}, &group);
  plain.color = Color(1, 0, 0, 1);
  Image& button = ImageAt("button", {200, 0, 100, 100});
  button.gameObject().AddComponent<Button>();
  // Collects anew on each call, so a change shows up at once. Index 1 is the button, which comes
  // after the grouped image in the hierarchy.
  auto colours = [&] {
    std::vector<Color> out;
    for (const CanvasItem& item : ctx.Get<CanvasRenderer>().Collect()) out.push_back(item.color);
    return out;
  };
  const ButtonTints tints;
  EXPECT_EQ(colours(), (std::vector<Color>{{1, 0, 0, 0.5f}, tints.normal}));

  // The point lies inside the button, which spans x 200 to 300 and y 0 to 100. The frame that
  // follows lets the input reach the button; the change of interactable further down needs none.
  input().PointerDown(0, At(250, 50));
  Frames(1);
  EXPECT_EQ(colours()[1], tints.pressed) << "held down";
  input().PointerUp(0, At(250, 50));
  Frames(1);
  EXPECT_EQ(colours()[1], tints.normal);

  button.GetComponent<Button>()->interactable = false;
  EXPECT_EQ(colours()[1], tints.disabled);
}

TEST_F(CanvasCollectTest, ScrollViewClipsItsContentToTheViewport) {
  ctx.Get<Screen>().SetSize(540, 960);  // half scale
  GameObject& view = Element("view", {100, 100, 400, 200});
  view.AddComponent<ScrollRect>();
  GameObject& content = Element("content", {0, 0, 400, 1000}, &view);
  TextAt("row", {0, 0, 400, 50}, &content);
  TextAt("outside", {0, 0, 10, 10});
  // At half scale the view is 200 x 100 pixels and lies 50 to 150 below the top. Screen y grows
  // upward, so its lower edge is at 960 - 150 = 810.
  const auto items = ctx.Get<CanvasRenderer>().Collect();
  ASSERT_EQ(items.size(), 2u);
  // The view's rectangle in screen pixels: (100, 100)-(500, 300) canvas units, y flipped.
  EXPECT_EQ(items[0].clip, Rect(50, 960 - 150, 200, 100));
  EXPECT_EQ(items[1].clip, Rect(0, 0, 540, 960));
}

TEST_F(CanvasCollectTest, TextSizesScaleWithTheCanvas) {
  ctx.Get<Screen>().SetSize(540, 960);
  Text& t = TextAt("title", {0, 0, 500, 100});
  t.fontSize = 60;
  t.text = "<size=80>A</size>b";
  t.alignment = TextAnchor::MiddleRight;
  t.fontStyle = FontStyle::Bold;
  const auto items = ctx.Get<CanvasRenderer>().Collect();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_EQ(items[0].runs.size(), 2u);
  // The size from the tag is halved just like the font size: 80 gives 40 and 60 gives 30.
  EXPECT_FLOAT_EQ(items[0].runs[0].size, 40.0f);
  EXPECT_FLOAT_EQ(items[0].runs[1].size, 30.0f);
  EXPECT_TRUE(items[0].runs[1].bold);
  EXPECT_EQ(items[0].alignment, TextAnchor::MiddleRight);
}

TEST_F(CanvasCollectTest, SpriteWithoutAFileDrawsItsColour) {
  ctx.Get<AssetRegistry>();
  Image& image = ImageAt("icon", {0, 0, 10, 10});
  image.sprite = "sprites/no-such-sprite.png";
  image.color = Color::Green();
  const auto items = ctx.Get<CanvasRenderer>().Collect();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texture, nullptr);
  EXPECT_EQ(items[0].color, Color::Green());
  // A missing sprite is not an error here: the item falls back to its plain colour and nothing is
  // logged at that level.
  for (const LogEntry& e : ctx.log().Captured()) {
    EXPECT_NE(e.level, LogLevel::Error) << e.message;
  }
}

TEST_F(CanvasCollectTest, SpriteWithAFileDrawsItsTexture) {
  const auto root =
      std::filesystem::temp_directory_path() / ("canvas_sprites_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "sprites");
  std::string error;
  ASSERT_TRUE(Bitmap(4, 2, Color::Red()).SavePng((root / "sprites/dot.png").string(), error))
      << error;
  auto& assets = ctx.Get<AssetRegistry>();
  RegisterRenderAssets(assets);
  // This root is one level too deep: the sprite's path would lead to sprites/sprites/dot.png,
  // which does not exist. The miss found here must not stick once the root is changed below.
  assets.SetRoot(root / "sprites");
  ImageAt("icon", {0, 0, 10, 10}).sprite = "sprites/dot.png";
  auto& canvasRenderer = ctx.Get<CanvasRenderer>();
  EXPECT_EQ(canvasRenderer.Collect().at(0).texture, nullptr) << "not under the first root";
  assets.SetRoot(root);
  const auto items = canvasRenderer.Collect();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_NE(items[0].texture, nullptr) << "a new root is looked at afresh";
  EXPECT_EQ(items[0].texture->width(), 4);
  // The rectangle is at the top of a canvas 1920 high and y is counted from the bottom, so its
  // lower edge is at 1920 - 10 = 1910.
  EXPECT_EQ(items[0].rect, Rect(0, 1910, 10, 10)) << "stretched to its rectangle";

  // Kept at 2:1, centred in the 10 x 10 rectangle.
  ctx.FindObjectOfType<Image>()->preserveAspect = true;
  // The 4 x 2 picture becomes 10 wide and 5 high, which leaves 5 over; half of that goes below it:
  // 1910 + 2.5.
  EXPECT_EQ(canvasRenderer.Collect().at(0).rect, Rect(0, 1912.5f, 10, 5));
  std::filesystem::remove_all(root);
}

TEST_F(CanvasCollectTest, HeadlessDrawStepDrawsNothing) {
  ImageAt("image", {0, 0, 10, 10});
  EXPECT_FALSE(ctx.Get<CanvasRenderer>().isDrawing());
  // No expectation follows: the frames only have to get through the draw step.
  Frames(2);
}

}  // namespace
}  // namespace engine
