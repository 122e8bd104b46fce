#include "engine/ui/LayoutGroup.h"

#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

class LayoutGroupTest : public testing::UiFixture {
 protected:
  RectTransform& Child(GameObject& row, const char* name) {
    GameObject& go = Make(name, &row.transform());
    return go.AddComponent<RectTransform>();
  }
};

// Children made after the row's first placement, and one switched off,
// fall into place by the next frame; the switched-off one keeps no slot.
TEST_F(LayoutGroupTest, ActiveChildrenStandSpacingApartFromTheStart) {
  GameObject& row = Make("row", &canvasObject->transform());
  row.AddComponent<RectTransform>();
  auto& layout = row.AddComponent<HorizontalLayoutGroup>();
  layout.start = -100.0f;
  layout.spacing = 50.0f;
  RectTransform& a = Child(row, "a");
  Frames(1);
  RectTransform& b = Child(row, "b");
  RectTransform& off = Child(row, "off");
  off.anchoredPosition.x = 7.0f;
  off.gameObject().SetActive(false);
  RectTransform& c = Child(row, "c");
  c.anchoredPosition.y = 30.0f;
  Frames(1);
  EXPECT_FLOAT_EQ(a.anchoredPosition.x, -100.0f);
  EXPECT_FLOAT_EQ(b.anchoredPosition.x, -50.0f);
  EXPECT_FLOAT_EQ(c.anchoredPosition.x, 0.0f);
  EXPECT_FLOAT_EQ(c.anchoredPosition.y, 30.0f);
  EXPECT_FLOAT_EQ(off.anchoredPosition.x, 7.0f);
}

}  // namespace
}  // namespace engine
