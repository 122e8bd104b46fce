// The touch surface: finger counting, the one-shots, the delivery switch and
// the count resets, through real pointer events on a canvas.
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/interface/TouchController.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// The fixture puts an invisible image under the controller, sends real pointer events to it and
// records OnDown and OnUp in log, so one list shows both how often and in what order they fire.
class TouchControllerTest : public engine::testing::EngineFixture {
 protected:
  TouchControllerTest() {
    ctx.Get<engine::EventSystem>();
    engine::GameObject& canvasObject = Make("canvas");
    canvasObject.AddComponent<engine::RectTransform>();
    canvasObject.AddComponent<engine::Canvas>();
    engine::GameObject& surfaceObject = Make("surface", &canvasObject.transform());
    auto& rect = surfaceObject.AddComponent<engine::RectTransform>();
    // Anchors at 0 and 1 with no extra size stretch the surface over the whole canvas, so both
    // finger positions, x 100 and 150 at y 500, land on it.
    rect.anchorMin = engine::Vector2(0.0f);
    rect.anchorMax = engine::Vector2(1.0f);
    rect.sizeDelta = engine::Vector2(0.0f);
    surfaceObject.AddComponent<engine::Image>().color = engine::Color(1, 1, 1, 0);
    touch = &surfaceObject.AddComponent<TouchController>();
    touch->OnDown.Add([this] { log.push_back("down"); });
    touch->OnUp.Add([this] { log.push_back("up"); });
  }

  engine::Input& input() { return ctx.Get<engine::Input>(); }
  void Down(int finger = 0) {
    input().PointerDown(finger, engine::Vector2(100.0f + 50.0f * finger, 500.0f));
    Frames(1);
  }
  void Up(int finger = 0) {
    input().PointerUp(finger, engine::Vector2(100.0f + 50.0f * finger, 500.0f));
    Frames(1);
  }

  TouchController* touch = nullptr;
  std::vector<std::string> log;
};

// Finger 0 lifts first although it pressed first, which shows that the up event waits for the
// count to go from 1 to 0 and not for the finger that started the touch.
TEST_F(TouchControllerTest, OnlyTheFirstFingerDownAndTheLastUpCount) {
  Down(0);
  Down(1);
  EXPECT_EQ(touch->CountTaches(), 2);
  Up(0);
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));
  EXPECT_TRUE(touch->IsTouch());
  Up(1);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(touch->IsTouch());
  EXPECT_EQ(touch->CountTaches(), 0);
}

TEST_F(TouchControllerTest, OneShotsFireOnceWhetherActiveOrNot) {
  int first = 0, firstUp = 0;
  touch->OnFirstTouch.Add([&] { ++first; });
  touch->OnFirstUp.Add([&] { ++firstUp; });
  touch->SetActiveOnTouchEvents(false);
  Down();
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(touch->IsTouch());
  Up();
  EXPECT_EQ(firstUp, 1);
  touch->SetActiveOnTouchEvents(true);
  Down();
  Up();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(firstUp, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
  // A reset drops the old handlers and arms again.
  int fresh = 0;
  // The order matters: a handler added before the reset would be dropped with the old ones.
  touch->ResetFirstTouch();
  touch->OnFirstTouch.Add([&] { ++fresh; });
  Down();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(fresh, 1);
}

TEST_F(TouchControllerTest, AFirstTouchHandlerThatReArmsItselfRunsAtTheNextFingerNotAtOnce) {
  int calls = 0;
  // The lambda has to name itself to be added again, hence a std::function captured by reference,
  // which must outlive the touches below. Were the new handler run in the same dispatch, calls
  // would already exceed 1 after the first Down().
  std::function<void()> handler = [&] {
    ++calls;
    touch->ResetFirstTouch();
    touch->OnFirstTouch.Add(handler);
  };
  touch->OnFirstTouch.Add(handler);
  Down();
  EXPECT_EQ(calls, 1);
  Up();
  Down();
  EXPECT_EQ(calls, 2);
}

// The one-shot has to run before the delivery switch is read; in the other order this press would
// leave log empty.
TEST_F(TouchControllerTest, AFirstTouchHandlerThatActivatesTheSurfaceLetsTheSameFingerDown) {
  touch->SetActiveOnTouchEvents(false);
  touch->OnFirstTouch.Add([&] { touch->SetActiveOnTouchEvents(true); });
  Down();
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));
  EXPECT_TRUE(touch->IsTouch());
}

TEST_F(TouchControllerTest, AfterResetTachesTheHeldFingerStillLiftsAsTheLast) {
  int firstUp = 0;
  touch->OnFirstUp.Add([&] { ++firstUp; });
  Down();
  touch->ResetTaches();
  EXPECT_TRUE(touch->IsTouch());
  // Lifting a finger that the reset no longer counts still reports the up, and the count ends at
  // 0, not at -1.
  Up();
  EXPECT_EQ(firstUp, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(touch->CountTaches(), 0);
}

TEST_F(TouchControllerTest, FocusLossPauseAndShowingResetTheCount) {
  struct Row {
    const char* name;
    std::function<void()> reset;
  };
  const std::vector<Row> rows = {
      {"focus lost", [&] { host.RequestFocus(false); }},
      {"paused", [&] { host.RequestPause(true); }},
      {"hidden and shown",
       [&] {
         touch->SetActive(false);
         touch->SetActive(true);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    log.clear();
    Down(0);
    r.reset();
    Frames(1);
    EXPECT_EQ(touch->CountTaches(), 0);
    // The next finger is a first finger again.
    Down(1);
    // Finger 0 is still held here; the second down appears only because the reset forgot it.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "down"}));
    // Both fingers lift, and focus and pause are restored, so the next row starts from an
    // untouched surface.
    Up(1);
    Up(0);
    host.RequestFocus(true);
    host.RequestPause(false);
    Frames(1);
  }
}

TEST_F(TouchControllerTest, RegainingFocusOrResumingChangesNothing) {
  Down();
  host.RequestFocus(true);
  host.RequestPause(false);
  Frames(1);
  // Only the losing side of each pair resets, so the held finger is still counted.
  EXPECT_EQ(touch->CountTaches(), 1);
}

TEST_F(TouchControllerTest, AHiddenSurfaceGetsNoPointerEvents) {
  touch->SetActive(false);
  Down();
  Up();
  touch->SetActive(true);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(touch->IsFirstTouchArmed());
}

}  // namespace
}  // namespace towline
