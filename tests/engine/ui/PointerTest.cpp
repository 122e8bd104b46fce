/*
 * Checks which object a press and its release go to, and when the two make a button click. The
 * fixture lays out two overlapping images whose PointerLog components write into one shared
 * journal, so a test can compare both the receivers and their order. Points are given in canvas
 * units and flipped to screen pixels by At. A frame runs after each input step, because the calls
 * are made as the frame runs. The button tests use the same path and count clicks instead.
 */
#include "engine/core/Operations.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

class PointerTest : public testing::UiFixture {
 protected:
  // Two overlapping elements: "back" drawn first, "front" over its right half.
  void SetUp() override {
    // Back spans x 100 to 500 and front 300 to 700, both y 100 to 300. So x 150 meets back alone,
    // 350 meets both and 600 front alone.
    back = &ImageAt("back", Rect(100, 100, 400, 200));
    back->gameObject().AddComponent<testing::PointerLog>(journal);
    front = &ImageAt("front", Rect(300, 100, 400, 200));
    front->gameObject().AddComponent<testing::PointerLog>(journal);
  }
  Image* back = nullptr;
  Image* front = nullptr;
};

struct RouteCase {
  const char* name;
  // Runs after SetUp and before the press, to change the two images for the case. A plain function
  // pointer is enough as the lambdas capture nothing.
  void (*arrange)(Image& back, Image& front);
  Vector2 down;  // canvas units
  Vector2 up;
  // Empty when no handler may be called.
  Journal expected;
};

class PointerRouteTest : public PointerTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(PointerRouteTest, DownToTopmostUpToThePressed) {
  const RouteCase& c = GetParam();
  c.arrange(*back, *front);
  input().PointerDown(0, At(c.down.x, c.down.y));
  Frames(1);
  input().PointerUp(0, At(c.up.x, c.up.y));
  Frames(1);
  EXPECT_EQ(journal, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, PointerRouteTest,
    ::testing::Values(
        RouteCase{"OverlapGoesToTheLaterDrawn",
                  [](Image&, Image&) {},
                  {350, 150},
                  {350, 150},
                  {"front down 0", "front up 0"}},
        RouteCase{"OnlyBackUnderThePointer",
                  [](Image&, Image&) {},
                  {150, 150},
                  {150, 150},
                  {"back down 0", "back up 0"}},
        RouteCase{"RaycastTargetOffFallsThrough",
                  [](Image&, Image& f) { f.raycastTarget = false; },
                  {350, 150},
                  {350, 150},
                  {"back down 0", "back up 0"}},
        RouteCase{"InactiveGetsNothing",
                  [](Image&, Image& f) { f.gameObject().SetActive(false); },
                  {350, 150},
                  {350, 150},
                  {"back down 0", "back up 0"}},
        RouteCase{
            "DisabledHandlerGetsNothing",
            [](Image&, Image& f) { f.GetComponent<testing::PointerLog>()->SetEnabled(false); },
            {350, 150},
            {350, 150},
            {}},
        RouteCase{"UpElsewhereStillGoesToThePressed",
                  [](Image&, Image&) {},
                  {350, 150},
                  {50, 50},
                  {"front down 0", "front up 0"}},
        RouteCase{"GroupLettingRaycastsThrough",
                  [](Image&, Image& f) {
                    // The group sits on front itself and takes it out of the hit test, so the
                    // press lands on back.
                    f.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
                  },
                  {350, 150},
                  {350, 150},
                  {"back down 0", "back up 0"}},
        RouteCase{"NothingUnderThePointer", [](Image&, Image&) {}, {900, 900}, {350, 150}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, HigherSortingCanvasIsOnTop) {
  GameObject& overlay = Make("overlay");
  overlay.AddComponent<RectTransform>();
  overlay.AddComponent<Canvas>().sortingOrder = 5;
  // Made after the main canvas but drawn under it: sorting order decides.
  canvas->sortingOrder = 10;
  GameObject& cover = Make("cover", &overlay.transform());
  auto& rt = cover.AddComponent<RectTransform>();
  // Stretched over its whole canvas, so the tapped point is over the cover as well as over front.
  rt.anchorMin = Vector2(0.0f);
  rt.anchorMax = Vector2(1.0f);
  rt.sizeDelta = Vector2(0.0f);
  cover.AddComponent<Image>();
  cover.AddComponent<testing::PointerLog>(journal);
  Tap(At(350, 150));
  EXPECT_EQ(journal, (Journal{"front down 0", "front up 0"}));
  // The journal only grows, so the first tap's lines must go before the second is compared.
  journal.clear();
  canvas->sortingOrder = 0;
  Tap(At(350, 150));
  EXPECT_EQ(journal, (Journal{"cover down 0", "cover up 0"}));
}

TEST_F(PointerTest, HandlerOnAParentTakesAChildsHit) {
  Image& icon = ImageAt("icon", Rect(0, 0, 50, 50), &front->gameObject());
  (void)icon;
  // The icon fills x 300 to 350 and y 100 to 150, so it is hit first. It has no handler of its
  // own, and the call goes up to its parent.
  Tap(At(310, 110));
  EXPECT_EQ(journal, (Journal{"front down 0", "front up 0"}));
}

TEST_F(PointerTest, TwoFingersArePressedSeparately) {
  input().PointerDown(0, At(150, 150));
  input().PointerDown(1, At(600, 150));
  Frames(1);
  input().PointerUp(1, At(600, 150));
  Frames(1);
  // Finger 0 is lifted over front, yet back gets the call: each finger remembers what it pressed.
  input().PointerUp(0, At(600, 150));
  Frames(1);
  EXPECT_EQ(journal, (Journal{"back down 0", "front down 1", "front up 1", "back up 0"}));
}

TEST_F(PointerTest, DeactivatedWhileHeldGetsNoUp) {
  input().PointerDown(0, At(350, 150));
  Frames(1);
  // Switched off before the frame that delivers the release.
  front->gameObject().SetActive(false);
  input().PointerUp(0, At(350, 150));
  Frames(1);
  EXPECT_EQ(journal, (Journal{"front down 0"}));
}

// Counts calls of a named operation bound in data.
class Counter : public Behaviour {
 public:
  using Behaviour::Behaviour;
  int hits = 0;
};

class ButtonTest : public testing::UiFixture {
 protected:
  ButtonTest() {
    // Operations are found by name, so "Hit" is registered before a test binds it.
    ctx.Get<Operations>().Register<Counter>("Hit", [](Counter& c, const Argument&) { ++c.hits; });
  }
};

TEST_F(ButtonTest, ClickRunsDataCallsThenCodeListeners) {
  Image& img = ImageAt("button", Rect(100, 100, 200, 100));
  auto& button = img.gameObject().AddComponent<Button>();
  auto& counter = Make("counter").AddComponent<Counter>();
  // Target, operation name and argument, the form a call has when it comes from scene data.
  button.onClick.calls.push_back({&counter, "Hit", {}});
  std::vector<int> seen;
  // Records the count at the moment the listener runs. A listener called before the data call
  // would record 0, not 1.
  button.onClick.AddListener([&] { seen.push_back(counter.hits); });
  Tap(At(150, 150));
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(seen, (std::vector<int>{1}));

  // Released elsewhere: no click.
  input().PointerDown(0, At(150, 150));
  Frames(1);
  input().PointerUp(0, At(900, 900));
  Frames(1);
  EXPECT_EQ(counter.hits, 1);

  button.interactable = false;
  Tap(At(150, 150));
  EXPECT_EQ(counter.hits, 1);
  button.interactable = true;

  // Clears the calls bound in data as well as the listeners added in code: the next tap changes
  // neither count.
  button.onClick.RemoveAllListeners();
  Tap(At(150, 150));
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(button.onClick.ListenerCount(), 0u);
}

// The button has no RectTransform and no canvas above it, so a tap cannot find it, but Press still
// raises onClick.
TEST_F(ButtonTest, ButtonOffTheCanvasIsPressedFromCode) {
  auto& button = Make("world button").AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener(button, [&] { ++clicks; });
  button.Press();
  EXPECT_EQ(clicks, 1);
  Tap(At(150, 150));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, GroupThatIsNotInteractableBlocksClicks) {
  GameObject& panel = Element("panel", Rect(0, 0, 1080, 1920));
  // Set on the parent alone. The button's own flag stays at its default, so it is the group that
  // stops the click.
  panel.AddComponent<CanvasGroup>().interactable = false;
  Image& img = ImageAt("button", Rect(100, 100, 200, 100), &panel);
  auto& button = img.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Tap(At(150, 150));
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace engine
