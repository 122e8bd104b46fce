// The shipped game scene: what it wires at creation beyond the flow that
// the flow scene tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/foundation/ScreenMessageController.h"
#include "game/interface/GameFlowLink.h"
#include "game/levels/GameController.h"
#include "game/levels/GameThemeController.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

class GameSceneTest : public testing::SceneTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadScene("game")); }
};

// The free-money button restores its claims at every end of a level.
TEST_F(GameSceneTest, TheControllerOffersItsEndOfALevelToTheInterface) {
  GameController* controller = GameController::s_Instance(ctx);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(ctx.Get<GameFlowLink>().OnEndLevel(), &controller->OnEndLevel);
}

// The controller shows the snow by the theme, so the theme is read first.
TEST_F(GameSceneTest, TheThemeIsReadBeforeTheFirstLevelLoad) {
  EXPECT_NE(GameThemeController::s_InstObj(ctx), nullptr);
  const auto& all = events.events();
  const auto theme =
      std::find_if(all.begin(), all.end(), [](auto& e) { return e.name == "theme"; });
  const auto load =
      std::find_if(all.begin(), all.end(), [](auto& e) { return e.name == "level_load"; });
  ASSERT_NE(theme, all.end());
  ASSERT_NE(load, all.end());
  EXPECT_LT(theme - all.begin(), load - all.begin());
}

TEST_F(GameSceneTest, TheDebugOverlayRunsInDevelopmentBuildsOnly) {
  Frames(1);
  const auto* overlay = ctx.FindObjectOfType<ScreenMessageController>();
  EXPECT_EQ(overlay != nullptr && overlay->gameObject().activeInHierarchy(), kDevelopmentBuild);
}

}  // namespace
}  // namespace towline
