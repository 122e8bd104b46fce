// The crusher screen: finger down and up pass through to its subscribers
// and switch the hint; a showing drops the last showing's subscribers and
// comes after its delay; a torn-down subscriber is never called.
#include <string>
#include <vector>

#include "game/interface/YardstickScreen.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class YardstickScreenTest : public engine::testing::EngineFixture {
 protected:
  YardstickScreenTest() {
    touch = &Make("surface").AddComponent<TouchController>();
    engine::GameObject& object = Make("crusher screen");
    screen = &object.AddComponent<YardstickScreen>();
    screen->_touch = touch;
    screen->_notTouchObject = &Make("hint", &object.transform());
    object.SetActive(false);
    screen->Init();
  }

  TouchController* touch = nullptr;
  YardstickScreen* screen = nullptr;
  std::vector<std::string> log;
};

TEST_F(YardstickScreenTest, AShowingDropsTheLastPressAndTornDownOwnersAreNeverCalled) {
  engine::GameObject& press = Make("press");
  screen->SetActive(true);
  screen->OnDown.Add(press, [this] { log.push_back("old down"); });
  Frames(55);
  EXPECT_FALSE(screen->gameObject().activeSelf());  // shown after a second
  Frames(10);
  EXPECT_TRUE(screen->gameObject().activeSelf());
  EXPECT_TRUE(screen->_notTouchObject->activeSelf());

  touch->FingerDown();
  EXPECT_FALSE(screen->_notTouchObject->activeSelf());
  touch->FingerUp();
  EXPECT_TRUE(screen->_notTouchObject->activeSelf());
  EXPECT_EQ(log, (std::vector<std::string>{"old down"}));

  screen->SetActive(false);
  screen->SetActive(true);  // the next crusher: the old press is dropped
  engine::GameObject& next = Make("next press");
  screen->OnDown.Add(next, [this] { log.push_back("new down"); });
  screen->OnUp.Add(next, [this] { log.push_back("new up"); });
  touch->FingerDown();
  ctx.Destroy(next);  // the press goes when its crusher completes
  Frames(1);
  touch->FingerUp();
  EXPECT_EQ(log, (std::vector<std::string>{"old down", "new down"}));
}

}  // namespace
}  // namespace towline
