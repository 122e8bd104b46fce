/*
 * Hand-built SDL events go through the window input translator, and the results are checked at two
 * depths. The first fixture feeds the translator alone and compares the whole output sequence as
 * text, so order and missing events count as much as values. The second pushes the translated
 * events into a source registered with the Input service, then steps frames and reads touches,
 * mouse buttons and keys. The translator remembers which fingers are held, so the order of events
 * within a test matters. One test maps key codes directly, and the last checks the refusal to open
 * a window when there is no display.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/window/WindowHost.h"
#include "engine/window/WindowInput.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Zero initialisation leaves `which` at 0, so the event counts as coming from a real mouse; the
// touch echo test overwrites that field.
SDL_Event Button(bool down, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// No button state is filled in, so a finger move in the output has to come from the translator's
// own record of held buttons.
SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// "type finger/button x,y" per event, to compare whole sequences.
std::string Describe(const std::vector<WindowInputEvent>& events) {
  // The enum value is used directly as the index, so this order must match the declaration order
  // of WindowInputType; a new type needs its name added at the same place.
  static const char* names[] = {"fingerDown", "fingerMove", "fingerUp", "mouseDown", "mouseUp",
                                "mouseMove",  "wheel",      "keyDown",  "keyUp"};
  std::string out;
  for (const auto& e : events) {
    out += names[static_cast<int>(e.type)];
    // A negative finger or button means the event has none and its part is left out. A left press
    // at 10,20 therefore reads "mouseDown b0 10,20; fingerDown f0 10,20; ", while a plain motion
    // shows just a position.
    if (e.finger >= 0) out += " f" + std::to_string(e.finger);
    if (e.mouseButton >= 0) out += " b" + std::to_string(e.mouseButton);
    out += " " + std::to_string(static_cast<int>(e.position.x)) + "," +
           std::to_string(static_cast<int>(e.position.y)) + "; ";
  }
  return out;
}

class WindowInputTest : public ::testing::Test {
 protected:
  // One SDL event may append no, one or several output events, which is why all of them go into a
  // shared list. The translator is a member, so held fingers carry over from one call to the next
  // within a test.
  std::string Feed(const std::vector<SDL_Event>& events) {
    std::vector<WindowInputEvent> out;
    for (const auto& e : events) translator.Translate(e, out);
    return Describe(out);
  }
  WindowInputTranslator translator;
};

TEST_F(WindowInputTest, LeftButtonIsFingerZeroOnBothPaths) {
  // The mouse event comes before the finger event it causes. After the release finger 0 is no
  // longer held, so the motion to 30,30 yields a mouseMove and no fingerMove.
  EXPECT_EQ(Feed({Button(true, SDL_BUTTON_LEFT, 10, 20), Motion(15, 25),
                  Button(false, SDL_BUTTON_LEFT, 15, 25), Motion(30, 30)}),
            "mouseDown b0 10,20; fingerDown f0 10,20; mouseMove 15,25; fingerMove f0 15,25; "
            "mouseUp b0 15,25; fingerUp f0 15,25; mouseMove 30,30; ");
  EXPECT_FALSE(translator.FingerHeld(0));
}

TEST_F(WindowInputTest, RightButtonIsASecondFingerAndMiddleIsMouseOnly) {
  // The middle button reports b2 but starts no finger. The single motion then gives one mouseMove
  // followed by a move for both held fingers, 0 before 1.
  EXPECT_EQ(Feed({Button(true, SDL_BUTTON_LEFT, 1, 1), Button(true, SDL_BUTTON_RIGHT, 2, 2),
                  Button(true, SDL_BUTTON_MIDDLE, 3, 3), Motion(4, 4)}),
            "mouseDown b0 1,1; fingerDown f0 1,1; mouseDown b1 2,2; fingerDown f1 2,2; "
            "mouseDown b2 3,3; mouseMove 4,4; fingerMove f0 4,4; fingerMove f1 4,4; ");
  EXPECT_TRUE(translator.FingerHeld(1));
}

TEST_F(WindowInputTest, RepeatedDownOrStrayUpMakesNoExtraFingerPhase) {
  // Mouse events pass through as they come, while finger phases follow the held state. The first
  // up finds nothing held, so there is no fingerUp; the second down finds finger 0 already held,
  // so there is no second fingerDown.
  EXPECT_EQ(Feed({Button(false, SDL_BUTTON_LEFT, 0, 0), Button(true, SDL_BUTTON_LEFT, 0, 0),
                  Button(true, SDL_BUTTON_LEFT, 0, 0)}),
            "mouseUp b0 0,0; mouseDown b0 0,0; fingerDown f0 0,0; mouseDown b0 0,0; ");
}

TEST_F(WindowInputTest, PositionsAreDrawablePixelsAndTouchEchoesAreDropped) {
  translator.SetScale(2.0f, 2.0f);
  // The echo sits at 5,5 and the real press at 5,6, so the output shows which one got through: 5,6
  // times 2 gives 10,12, while the echo would have shown 10,10.
  SDL_Event echo = Button(true, SDL_BUTTON_LEFT, 5, 5);
  echo.button.which = SDL_TOUCH_MOUSEID;
  EXPECT_EQ(Feed({echo, Button(true, SDL_BUTTON_LEFT, 5, 6)}),
            "mouseDown b0 10,12; fingerDown f0 10,12; ");
}

TEST_F(WindowInputTest, KeysKeepCodeNameAndRepeat) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  key.key.repeat = 1;
  std::vector<WindowInputEvent> out;
  translator.Translate(key, out);
  // Stops the test here when the count is wrong, since the checks below index the first element.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, WindowInputType::KeyDown);
  EXPECT_EQ(out[0].keyCode, SDLK_SPACE);
  EXPECT_EQ(out[0].keyName, "Space");
  EXPECT_TRUE(out[0].repeat);
}

TEST(WindowKeys, SdlKeysMapToKeyCodes) {
  // Covers both ends of the letters and digits, then single keys. The last two rows have no
  // KeyCode of their own: right shift gives None and is not folded into LeftShift.
  const std::vector<std::pair<int, KeyCode>> cases = {{SDLK_a, KeyCode::A},
                                                      {SDLK_z, KeyCode::Z},
                                                      {SDLK_0, KeyCode::Alpha0},
                                                      {SDLK_9, KeyCode::Alpha9},
                                                      {SDLK_SPACE, KeyCode::Space},
                                                      {SDLK_RETURN, KeyCode::Return},
                                                      {SDLK_ESCAPE, KeyCode::Escape},
                                                      {SDLK_UP, KeyCode::UpArrow},
                                                      {SDLK_LEFT, KeyCode::LeftArrow},
                                                      {SDLK_F1, KeyCode::F1},
                                                      {SDLK_F4, KeyCode::F4},
                                                      {SDLK_LSHIFT, KeyCode::LeftShift},
                                                      {SDLK_F12, KeyCode::None},
                                                      {SDLK_RSHIFT, KeyCode::None}};
  for (const auto& [sdl, key] : cases) {
    EXPECT_EQ(KeyCodeFromSdl(sdl), key) << SDL_GetKeyName(sdl);
  }
}

// The window's events reach the Input service's state at its next pump.
class WindowSourceTest : public testing::EngineFixture {
 protected:
  // References are bound in declaration order, and `source` is created through `input`, so `input`
  // must stay declared first.
  WindowSourceTest() : input(ctx.Get<Input>()), source(input.AddSource<WindowInputSource>()) {}
  void Feed(const std::vector<SDL_Event>& events) {
    std::vector<WindowInputEvent> out;
    for (const auto& e : events) translator.Translate(e, out);
    // Pushing hands the events to the source; the Input state read by the tests changes when a
    // frame is stepped, so a Frames call has to follow each Feed.
    for (const auto& e : out) source.Push(e);
  }
  Input& input;
  WindowInputSource& source;
  WindowInputTranslator translator;
};

TEST_F(WindowSourceTest, LeftButtonIsTouchZeroAndMouseButtonZero) {
  Feed({Button(true, SDL_BUTTON_LEFT, 100, 200)});
  EXPECT_EQ(input.touchCount(), 0) << "nothing before the input step";
  Frames(1);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(100, 200));
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  Feed({Motion(110, 190)});
  Frames(1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.mousePosition(), Vector2(110, 190));
  Feed({Button(false, SDL_BUTTON_LEFT, 110, 190)});
  Frames(1);
  // An ended touch stays readable for the frame in which it ends, so code can see the phase; the
  // next frame removes it and the count falls to 0.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  Frames(1);
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.GetMouseButton(0));
}

TEST_F(WindowSourceTest, RightButtonIsASecondTouchAndMouseButtonOne) {
  Feed({Button(true, SDL_BUTTON_LEFT, 1, 1), Button(true, SDL_BUTTON_RIGHT, 5, 5)});
  Frames(1);
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(1).fingerId, 1);
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_TRUE(input.GetMouseButton(1));
  // One pointer drives both fingers, so this motion moves touch 1 as well, although it was the
  // right button that started it.
  Feed({Motion(9, 9)});
  Frames(1);
  EXPECT_EQ(input.FindTouch(1)->position, Vector2(9, 9));
}

TEST_F(WindowSourceTest, KeysWithACodeArriveAndRepeatsAddNothing) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  Feed({key});
  Frames(1);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  // The repeat must not count as a new press: GetKeyDown turns false on the next frame while
  // GetKey stays true until the key up arrives.
  key.key.repeat = 1;
  Feed({key});
  Frames(1);
  EXPECT_FALSE(input.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(input.GetKey(KeyCode::Space));
  key.type = SDL_KEYUP;
  key.key.repeat = 0;
  Feed({key});
  Frames(1);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
}

// Without a display the host refuses to open and says why; the run stays
// headless.
TEST_F(WindowSourceTest, NoDisplayGivesNoWindowAndAReason) {
  // All three variables have to go. With SDL_VIDEODRIVER still set, SDL could pick a driver that
  // needs no display, and the open might succeed.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  std::string error;
  EXPECT_EQ(WindowHost::Open(ctx, WindowSettings{}, error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(ctx.app().isHeadless());
  EXPECT_FALSE(ctx.Get<RenderSystem>().isDrawing());
  EXPECT_FALSE(DisplayAvailable());
}

}  // namespace
}  // namespace engine
