/*
 * Checks the layouts that put an icon beside a text of changing width: the icon's x becomes half
 * the text's width plus an offset, so width 200 and offset 10 give 110. The tests set a layout's
 * references inside a creation batch, and the first placement is done once the batch has closed.
 * With updates on, a later width is picked up as frames run, so the tests change the width,
 * advance frames and read the position again. The sprite layout also derives a bar's height from
 * the icon's x.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "game/interface/TransformationIcon.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

class TransformationIconTest : public testing::FoundationFixture {
 protected:
  engine::RectTransform& Text(float width) {
    auto& rect = Make("money text").AddComponent<engine::RectTransform>();
    rect.sizeDelta = {width, 50.0f};
    return rect;
  }
  // The text is a pointer so that a test can leave it unset. The batch closes on return, so a
  // caller with both references set can read the placement without running a frame.
  TransformationIcon& Icon(engine::RectTransform* text, engine::Transform* coin, bool toUpdate) {
    engine::CreationBatch batch(ctx);  // the references are data: set before creation
    auto& icon = Make("icon layout").AddComponent<TransformationIcon>();
    icon.targetObject = text;
    icon.transformationObject = coin;
    icon.offset = 10.0f;
    icon.toUpdate = toUpdate;
    return icon;
  }
};

TEST_F(TransformationIconTest,
       TheIconSitsOffsetPastHalfTheTextsWidthWithItsHeightKeptAndDepthZero) {
  engine::RectTransform& text = Text(200.0f);
  engine::Transform& coin = Make("coin").transform();
  coin.SetLocalPosition({-5.0f, 7.0f, 3.0f});
  Icon(&text, &coin, false);
  EXPECT_EQ(coin.localPosition(), engine::Vector3(110.0f, 7.0f, 0.0f));

  auto& coinRect = Make("coin rect").AddComponent<engine::RectTransform>();
  coinRect.anchoredPosition = {-5.0f, 12.0f};
  {
    engine::CreationBatch batch(ctx);
    auto& layout = Make("rect layout").AddComponent<TransformationIconRect>();
    layout.targetObject = &text;
    layout.transformationObject = &coinRect;
    layout.offset = 10.0f;
  }
  EXPECT_EQ(coinRect.anchoredPosition, engine::Vector2(110.0f, 12.0f));
}

TEST_F(TransformationIconTest, WithUpdatesTheIconFollowsEachPeriodWhileEnabled) {
  struct Row {
    const char* name;
    bool rect;
    float period;
  };
  for (const Row& row : {Row{"icon", false, 1.0f}, Row{"rectangle", true, 0.5f}}) {
    SCOPED_TRACE(row.name);
    ctx.DestroyAllImmediate();
    engine::RectTransform& text = Text(200.0f);
    engine::Transform& coin = Make("coin").transform();
    auto& coinRect = Make("coin rect").AddComponent<engine::RectTransform>();
    IconLayout* layout = nullptr;
    {
      engine::CreationBatch batch(ctx);
      if (row.rect) {
        auto& l = Make("layout").AddComponent<TransformationIconRect>();
        l.transformationObject = &coinRect;
        layout = &l;
      } else {
        auto& l = Make("layout").AddComponent<TransformationIcon>();
        l.transformationObject = &coin;
        layout = &l;
      }
      layout->targetObject = &text;
      layout->offset = 10.0f;
      layout->toUpdate = true;
    }
    const auto x = [&] { return row.rect ? coinRect.anchoredPosition.x : coin.localPosition().x; };
    // Frames are counted at 60 a second and rounded to the nearest, so 0.5 s is 30. The checks
    // fall 3 frames either side of the period: for 1 s, x is still 110 after 57 frames and 160
    // after 63.
    const auto frames = [](float s) { return static_cast<int>(s * 60.0f + 0.5f); };
    text.sizeDelta.x = 300.0f;
    Frames(frames(row.period) - 3);
    EXPECT_FLOAT_EQ(x(), 110.0f);
    Frames(6);
    EXPECT_FLOAT_EQ(x(), 160.0f);

    layout->SetEnabled(false);
    text.sizeDelta.x = 400.0f;
    Frames(frames(row.period) * 3);
    EXPECT_FLOAT_EQ(x(), 160.0f);

    // Enabling places the icon at once, at 400 / 2 + 10 = 210, without waiting for a period.
    layout->SetEnabled(true);
    EXPECT_FLOAT_EQ(x(), 210.0f);
    text.sizeDelta.x = 20.0f;
    Frames(frames(row.period) + 3);
    EXPECT_FLOAT_EQ(x(), 20.0f);
  }
}

TEST_F(TransformationIconTest, TheSpriteStretchesToTheLastPlacementBeforeEachNewOne) {
  engine::RectTransform& text = Text(200.0f);
  engine::Transform& coin = Make("coin").transform();
  auto& bar = Make("bar").AddComponent<engine::SpriteRenderer>();
  bar.size = {3.0f, 1.0f};
  {
    engine::CreationBatch batch(ctx);
    auto& layout = Make("sprite layout").AddComponent<TransformationSprite>();
    layout.targetObject = &text;
    layout.transformationObject = &coin;
    layout.scalableSprite = &bar;
    layout.offset = 10.0f;
    layout.offsetSprite = 2.0f;
    layout.multSprite = 0.5f;
    layout.toUpdate = true;
  }
  EXPECT_FLOAT_EQ(coin.localPosition().x, 110.0f);
  // The height is x * multSprite + offsetSprite: 110 * 0.5 + 2 = 57.
  EXPECT_EQ(bar.size, engine::Vector2(3.0f, 57.0f)) << "width kept, height from x 110";

  text.sizeDelta.x = 300.0f;
  // Seven frames hold one update, which sizes the bar from the old x before moving the coin. The
  // next six bring another, which sizes it from 160: 160 * 0.5 + 2 = 82.
  Frames(7);
  EXPECT_FLOAT_EQ(coin.localPosition().x, 160.0f);
  EXPECT_FLOAT_EQ(bar.size.y, 57.0f) << "sized before this placement";
  Frames(6);
  EXPECT_FLOAT_EQ(bar.size.y, 82.0f);
}

TEST_F(TransformationIconTest, AnUnsetReferenceLogsOneErrorAndPlacesNothing) {
  engine::Transform& coin = Make("coin").transform();
  coin.SetLocalPosition({1.0f, 2.0f, 3.0f});
  TransformationIcon& icon = Icon(nullptr, &coin, true);
  // Enabling again and running 120 frames give the layout more chances to report; the error must
  // still appear once.
  icon.SetEnabled(false);
  icon.SetEnabled(true);
  Frames(120);
  EXPECT_EQ(coin.localPosition(), engine::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(ctx.log().Count("layout reference is unset"), 1);
}

}  // namespace
}  // namespace towline
