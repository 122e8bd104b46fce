/*
 * The small animation helpers are checked on real engine components: null-tolerant play and stop
 * calls, the activator that calls back when a clip's time is up, the button and the configurater.
 * The fixture builds one Animation with two clips of known length, and the tests run the host
 * forward to see what plays and when callbacks arrive.
 */
#include "game/foundation/AnimationHelpers.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/foundation/Extansions.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// The clip gets a name and a length and no curves; playback and timing are all these tests need
// from it.
engine::ClipRef Clip(const std::string& name, float length) {
  auto clip = std::make_shared<engine::AnimationClip>();
  clip->name = name;
  clip->length = length;
  return clip;
}

class AnimationHelpersTest : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    animation = &Make("animated").AddComponent<engine::Animation>();
    // Automatic play is off, so a playing clip can only be the work of the helper under test.
    animation->playAutomatically = false;
    animation->clip = Clip("idle", 0.5f);
    // The default clip is also added under its name, so play calls without a name can be checked
    // with IsPlaying("idle").
    animation->AddClip(animation->clip, "idle");
    animation->AddClip(Clip("jump", 1.0f), "jump");
  }
  engine::Animation* animation = nullptr;
  // The helpers log through the running context.
  engine::Context::Running running{ctx};
};

TEST_F(AnimationHelpersTest, SafeHelpersToleratesMissingTargets) {
  const engine::Ref<engine::Animation> none;
  Extansions::SafePlay(none);
  Extansions::SafeStop(none);
  Extansions::SafeStop(none, "jump");
  Extansions::SafePlay(engine::Ref<engine::ParticleSystem>());
  Extansions::SafeStop(engine::Ref<engine::ParticleSystem>());
  Extansions::SafeAnimatorTrigger(engine::Ref<engine::Animator>(), "go");
  Extansions::SafeKill(engine::TweenRef());
  // Has to come before the named play below, which logs this very error; it proves that the silent
  // helpers logged nothing of the kind.
  EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, "animation == null"));
  Extansions::SafePlay(none, "jump");  // the one that reports
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "animation == null"));
}

TEST_F(AnimationHelpersTest, SafeHelpersPlayAndStop) {
  Extansions::SafePlay(animation, "jump");
  EXPECT_TRUE(animation->IsPlaying("jump"));
  Extansions::SafeStop(animation, "jump");
  EXPECT_FALSE(animation->isPlaying());
  Extansions::SafePlay(animation);
  EXPECT_TRUE(animation->IsPlaying("idle"));
  Extansions::SafeStop(animation);
  EXPECT_FALSE(animation->isPlaying());

  auto& particles = Make("fx").AddComponent<engine::ParticleSystem>();
  Extansions::SafePlay(particles);
  EXPECT_TRUE(particles.isPlaying());
  Extansions::SafeStop(particles);
  EXPECT_FALSE(particles.isPlaying());
}

TEST_F(AnimationHelpersTest, SafeKillRunsNoCompletion) {
  bool completed = false;
  float value = 0;
  auto tween = engine::TweenManager::Of(ctx)
                   .To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f)
                   .OnComplete([&] { completed = true; });
  Frames(3);
  Extansions::SafeKill(tween);
  // Runs past the tween's full second, so a tween that was still alive would have completed and
  // set the flag.
  host.RunSeconds(1.5);
  EXPECT_FALSE(completed);
  EXPECT_LT(value, 1.0f);
}

TEST_F(AnimationHelpersTest, ActivatorPlaysAndCallsBackAfterTheClipLength) {
  auto& activator = animation->gameObject().AddComponent<AnimationActivator>();
  activator.animation = animation;
  double calledAt = -1;
  activator.PlayAnimation([&] { calledAt = ctx.time().time(); });
  EXPECT_TRUE(animation->IsPlaying("idle"));
  host.RunSeconds(1.0);
  // With no name set the default clip "idle" plays, so the callback is due after its 0.5 seconds.
  EXPECT_NEAR(calledAt, 0.5, 0.04);

  activator.animationName = "jump";
  calledAt = -1;
  // Time has already moved on from the first half, so the second delay is measured from here:
  // "jump" lasts 1.0 second.
  const double start = ctx.time().time();
  activator.PlayAnimation([&] { calledAt = ctx.time().time(); });
  EXPECT_TRUE(animation->IsPlaying("jump"));
  host.RunSeconds(1.5);
  EXPECT_NEAR(calledAt - start, 1.0, 0.04);
}

TEST_F(AnimationHelpersTest, ActivatorCallbackDiesWithItsOwners) {
  auto& activator = Make("activator").AddComponent<AnimationActivator>();
  activator.animation = animation;
  auto& caller = Make("caller");
  int calls = 0;
  // Two owners can cancel the callback. Here it is the caller passed in, destroyed while the
  // activator lives on; the second call passes no caller and loses the activator itself. The run
  // of 1.0 second exceeds the 0.5 second clip, so a surviving callback would be counted.
  activator.PlayAnimation([&] { ++calls; }, &caller);
  ctx.Destroy(caller);
  activator.PlayAnimation([&] { ++calls; });
  ctx.Destroy(activator.gameObject());
  host.RunSeconds(1.0);
  EXPECT_EQ(calls, 0);
}

TEST_F(AnimationHelpersTest, ButtonAndConfigurater) {
  auto& button = Make("button").AddComponent<AnimatedButton>();
  button.Click();  // nothing to play: no fault
  button.ButtonAnimation = animation;
  button.Click();
  EXPECT_TRUE(animation->IsPlaying("idle"));

  auto& config = Make("config").AddComponent<AnimationConfigurater>();
  // Unlike the button, which ignores a missing animation, the configurater reports it as an error.
  config.StartDefaultAnim();
  EXPECT_TRUE(ctx.log().Contains(engine::LogLevel::Error, "AnimationConfigurater::"));
  config.objectAnimation = animation;
  config.StartCustomAnim("jump");
  EXPECT_TRUE(animation->IsPlaying("jump"));
  // Switches back from the custom clip, showing that the default start works while another clip is
  // playing.
  config.StartDefaultAnim();
  EXPECT_TRUE(animation->IsPlaying("idle"));
}

}  // namespace
}  // namespace towline
