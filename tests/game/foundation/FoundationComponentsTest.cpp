/*
 * Checks that registration makes the foundation components available by name, and that an
 * operation can be started by name on a live one. The second half builds an object with a clip and
 * sends the call through Operations.
 */
#include "game/foundation/FoundationComponents.h"

#include "engine/anim/Animation.h"
#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "game/foundation/AnimationHelpers.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

class FoundationComponentsTest : public engine::testing::EngineFixture {};

TEST_F(FoundationComponentsTest, RegisteredByNameWithTheirOperations) {
  RegisterFoundationComponents(ctx);
  auto& registry = ctx.Get<engine::ComponentRegistry>();
  for (const char* name :
       {"ApplicationController", "DebugEnable", "PatternPositions", "CustomEditorTimer",
        "DontDestroy", "TapticController", "SoundController", "LocalSoundPlayer", "GiftSound",
        "SoundTrigger", "AdController", "AnalyticsEvents", "GAManager", "ProjectServerInterface",
        "ProjectGameSettingsInterface", "ScreenMessageController", "AnimationActivator",
        "AnimatedButton", "AnimationConfigurater"}) {
    // The names are plain strings, so renaming a component breaks this lookup and not the build.
    EXPECT_NE(registry.Find(name), nullptr) << name;
  }
  auto& object = Make("config");
  auto& animation = object.AddComponent<engine::Animation>();
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = "wave";
  clip->length = 1;
  animation.AddClip(clip, "wave");
  auto& config = object.AddComponent<AnimationConfigurater>();
  // The component works on the animation assigned here, so this must come before the call.
  config.objectAnimation = animation;
  EXPECT_TRUE(ctx.Get<engine::Operations>().Invoke(config, "StartCustomAnim", std::string("wave")));
  // Shows that the string argument reached the operation and chose the clip.
  EXPECT_TRUE(animation.IsPlaying("wave"));
}

}  // namespace
}  // namespace towline
