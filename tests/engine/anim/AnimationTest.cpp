/*
 * Plays clips on live objects through the frame loop and checks sampled values, event timing,
 * warnings and player control. The fixture puts a Receiver beside each Animation it makes; clip
 * events call named operations, which log the name and the frame on that Receiver. Tests start a
 * clip, step with Frames and then read the log or the animated values. A step is 1/60 s, so frame
 * counts turn straight into clip times. The log is reached through one shared pointer, which
 * Player must set before HeardAt is called.
 */
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

using animtest::Heard;
using animtest::Receiver;

class AnimationTest : public testing::EngineFixture {
 protected:
  AnimationTest() {
    // "stop" and "die" are logged like the others; what they do besides comes from the onHeard
    // callback a test sets.
    animtest::RegisterReceiver(ctx, {"a", "b", "c", "stop", "die"});
    animtest::RegisterTint(ctx);
  }
  // An object with a receiver and a player holding `clip` as its default.
  Animation& Player(GameObject& go, std::shared_ptr<AnimationClip> clip) {
    // Each call points `receiver` at the new object, so after a second call the first object's log
    // is no longer reached through it.
    receiver = &go.AddComponent<Receiver>();
    auto& anim = go.AddComponent<Animation>();
    // Keeps the clip still until a test calls Play, so frame counts start from a known point.
    anim.playAutomatically = false;
    anim.clip = std::move(clip);
    return anim;
  }
  // Names heard on exactly that frame, in the order they came; empty if there were none. An event
  // that is one frame early or late is therefore missed, which is what the timing checks want.
  std::vector<std::string> HeardAt(std::int64_t frame) const {
    std::vector<std::string> out;
    for (const Heard& h : receiver->heard) {
      if (h.frame == frame) out.push_back(h.name);
    }
    return out;
  }
  Receiver* receiver = nullptr;
};

struct EventTimingCase {
  std::string name;
  AnimationWrapMode mode;
  // (frame, event) pairs expected over 130 frames of 1/60 s.
  std::vector<std::pair<std::int64_t, std::string>> expected;
  bool playingAtEnd;
};

// AnimationTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class EventTimingTest : public AnimationTest,
                        public ::testing::WithParamInterface<EventTimingCase> {};

TEST_P(EventTimingTest, EventsComeOnTheFrameTheirTimeIsPassed) {
  const EventTimingCase& c = GetParam();
  Animation& anim = Player(Make("obj"), animtest::EventClip("clip", c.mode));
  ASSERT_TRUE(anim.Play());
  Frames(130);
  std::vector<std::pair<std::int64_t, std::string>> got;
  for (const Heard& h : receiver->heard) got.emplace_back(h.frame, h.name);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(anim.isPlaying(), c.playingAtEnd);
}

// Frame n ends at n/60 s, and "a" at time 0 is passed by the first step. At frame 60 a loop
// reaches its end and its new start together, so "c" comes before "a" on one frame. PingPong turns
// there and gives "c" once, then passes "b" on the way back at 1.5 s, frame 90. After 130 frames
// the once clip has ended, while ClampForever still counts as playing.
INSTANTIATE_TEST_SUITE_P(
    Modes, EventTimingTest,
    ::testing::Values(
        EventTimingCase{"Once", AnimationWrapMode::Once, {{1, "a"}, {30, "b"}, {60, "c"}}, false},
        EventTimingCase{"ClampForever",
                        AnimationWrapMode::ClampForever,
                        {{1, "a"}, {30, "b"}, {60, "c"}},
                        true},
        EventTimingCase{
            "Loop",
            AnimationWrapMode::Loop,
            {{1, "a"}, {30, "b"}, {60, "c"}, {60, "a"}, {90, "b"}, {120, "c"}, {120, "a"}},
            true},
        EventTimingCase{"PingPong",
                        AnimationWrapMode::PingPong,
                        {{1, "a"}, {30, "b"}, {60, "c"}, {90, "b"}, {120, "a"}},
                        true}),
    [](const auto& info) { return info.param.name; });

TEST_F(AnimationTest, SamplesTransformChildActiveFlagAndRegisteredColour) {
  GameObject& root = Make("root");
  GameObject& child = Make("Door", &root.transform());
  GameObject& light = Make("Light", &root.transform());
  auto& tint = child.AddComponent<animtest::Tint>();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "open";
  clip->length = 1.0f;
  // An empty path means the player's own object; "Door" and "Light" name its children.
  clip->curves = {
      animtest::Curve("Transform", "localPosition.x", {{0, 0, 0, 0}, {1, 10, 0, 0}}),
      animtest::Curve("Transform", "localEulerAngles.y", {{0, 0, 0, 0}, {1, 90, 0, 0}}, "Door"),
      animtest::Curve("Transform", "localScale.z", {{0, 1, 0, 0}, {1, 3, 0, 0}}, "Door"),
      animtest::Curve("GameObject", "active", {{0, 1, 0, 0}, {0.5f, 0, 0, 0}}, "Light"),
      animtest::Curve("Tint", "color.a", {{0, 1, 0, 0}, {1, 0, 0, 0}}, "Door"),
  };
  Animation& anim = Player(root, clip);
  anim.Play("open");
  // A quarter of each range: 2.5 of 10, 22.5 of 90, 1 + 0.25 * 2 = 1.5 and 1 - 0.25 = 0.75. Red
  // has no curve and must keep its 1. The light is halfway between its keys and still on, as a
  // flag is not blended.
  Frames(15);  // 0.25 s
  EXPECT_NEAR(root.transform().localPosition().x, 2.5f, 1e-4f);
  EXPECT_NEAR(child.transform().localEulerAngles().y, 22.5f, 1e-3f);
  EXPECT_NEAR(child.transform().localScale().z, 1.5f, 1e-4f);
  EXPECT_NEAR(tint.color.a, 0.75f, 1e-4f);
  EXPECT_EQ(tint.color.r, 1.0f);
  EXPECT_TRUE(light.activeSelf());
  Frames(15);
  EXPECT_FALSE(light.activeSelf()) << "the active flag steps at its key";
  // 90 frames in all are 1.5 s, well past the 1 s clip, so the step that overshoots must still
  // write the last key.
  Frames(60);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_NEAR(root.transform().localPosition().x, 10.0f, 1e-4f)
      << "a once clip ends on its last key";
  EXPECT_NEAR(tint.color.a, 0.0f, 1e-6f);
}

TEST_F(AnimationTest, ImagesTextsAndRenderersFadeThroughTheirColour) {
  GameObject& root = Make("panel");
  Color& image = Make("Icon", &root.transform()).AddComponent<Image>().color;
  Color& text = Make("Label", &root.transform()).AddComponent<Text>().color;
  auto& renderer = Make("Body", &root.transform()).AddComponent<MeshRenderer>();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "fade";
  clip->length = 1.0f;
  // Each curve drives a different channel, so a mix-up between channels would show. All run from 1
  // to 0 and read 0.5 at 30 frames.
  clip->curves = {animtest::Curve("Image", "color.a", {{0, 1, 0, 0}, {1, 0, 0, 0}}, "Icon"),
                  animtest::Curve("Text", "color.g", {{0, 1, 0, 0}, {1, 0, 0, 0}}, "Label"),
                  animtest::Curve("MeshRenderer", "color.r", {{0, 1, 0, 0}, {1, 0, 0, 0}}, "Body")};
  Player(root, clip).Play();
  Frames(30);
  EXPECT_NEAR(image.a, 0.5f, 1e-4f);
  EXPECT_NEAR(text.g, 0.5f, 1e-4f);
  EXPECT_NEAR(renderer.color().r, 0.5f, 1e-4f);
  EXPECT_TRUE(renderer.HasOwnMaterial()) << "the renderer's own material changes";
}

TEST_F(AnimationTest, CurveWithoutTargetOrBinderWarnsOnceAndTheRestStillPlays) {
  GameObject& root = Make("root");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "broken";
  clip->length = 1.0f;
  clip->wrapMode = AnimationWrapMode::Loop;
  // The first three fail in different ways: no such child, no such component type, no such
  // property. The good curve comes last, so it plays only if the failures before it are skipped
  // one by one.
  clip->curves = {
      animtest::Curve("Transform", "localPosition.y", {{0, 0, 0, 0}, {1, 1, 0, 0}}, "Nope"),
      animtest::Curve("Sprite", "color.r", {{0, 0, 0, 0}}),
      animtest::Curve("Transform", "localPosition.q", {{0, 0, 0, 0}}),
      animtest::Curve("Transform", "localPosition.y", {{0, 0, 0, 0}, {1, 1, 0, 0}})};
  Player(root, clip).Play();
  // The curves are sampled over 30 frames, so a count of 1 shows that the warning is not repeated
  // per frame.
  Frames(30);
  EXPECT_NEAR(root.transform().localPosition().y, 0.5f, 1e-4f);
  EXPECT_EQ(ctx.log().Count("has no target object"), 1);
  EXPECT_EQ(ctx.log().Count("Sprite.color.r' names an unknown property"), 1);
  EXPECT_EQ(ctx.log().Count("localPosition.q"), 1);
}

TEST_F(AnimationTest, ClipPlayedOnAnInactiveObjectStartsWhenItBecomesActive) {
  GameObject& go = Make("obj");
  go.SetActive(false);
  Animation& anim = Player(go, animtest::EventClip("clip", AnimationWrapMode::Once));
  // Play succeeds on the inactive object and marks the clip as playing, but its time stands still
  // for the next 40 frames.
  EXPECT_TRUE(anim.Play("clip"));
  Frames(40);
  EXPECT_TRUE(receiver->heard.empty());
  EXPECT_TRUE(anim.IsPlaying("clip"));
  go.SetActive(true);
  // Frame 41 is the clip's first step and brings "a"; its 30th step, at 0.5 s, is frame 40 + 30 =
  // 70.
  Frames(1);
  EXPECT_EQ(HeardAt(41), (std::vector<std::string>{"a"}));
  Frames(29);
  EXPECT_EQ(HeardAt(70), (std::vector<std::string>{"b"}));
}

TEST_F(AnimationTest, PlayStopLengthsAndUnknownClips) {
  Animation& anim = Player(Make("obj"), animtest::EventClip("main", AnimationWrapMode::Loop));
  auto other = animtest::EventClip("other", AnimationWrapMode::Loop);
  other->length = 2.5f;
  anim.AddClip(other);
  // The default clip counts too, though it was never passed to AddClip and has not been played.
  EXPECT_EQ(anim.GetClipCount(), 2);
  EXPECT_FLOAT_EQ(anim.GetClipLength("other"), 2.5f);
  EXPECT_EQ(anim.GetClipLength("missing"), 0.0f);
  EXPECT_FALSE(anim.Play("missing"));
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "missing"));
  anim.Play();
  Frames(10);
  anim.Play("main");  // already playing: no rewind
  EXPECT_NEAR(anim.GetState("main")->time, 10.0 / 60.0, 1e-5);
  // Starting another clip ends the one that was playing.
  anim.Play("other");
  EXPECT_FALSE(anim.IsPlaying("main"));
  EXPECT_TRUE(anim.IsPlaying("other"));
  anim.Stop("main");  // not playing: nothing changes
  EXPECT_TRUE(anim.isPlaying());
  anim.Stop();
  EXPECT_FALSE(anim.isPlaying());
}

TEST_F(AnimationTest, ReplacingTheDefaultClipPlaysTheNewOne) {
  Animation& anim = Player(Make("obj"), animtest::EventClip("first", AnimationWrapMode::Once));
  anim.Play();
  // 70 frames run past the 1 s once clip, so the next Play starts with nothing playing.
  Frames(70);
  anim.clip = animtest::EventClip("second", AnimationWrapMode::Loop);
  ASSERT_TRUE(anim.Play());
  EXPECT_TRUE(anim.IsPlaying("second"));
  // The replaced default stays in the player's list beside the new one.
  EXPECT_EQ(anim.GetClipCount(), 2);
  auto renamed = animtest::EventClip("third", AnimationWrapMode::Loop);
  anim.AddClip(renamed, "alias");
  // This clip is already listed under "alias", so Play must find that entry instead of adding the
  // clip again as "third": the list holds first, second and alias.
  anim.clip = renamed;
  ASSERT_TRUE(anim.Play());
  EXPECT_TRUE(anim.IsPlaying("alias"));
  EXPECT_EQ(anim.GetClipCount(), 3);
}

TEST_F(AnimationTest, TimeScaleZeroAndDisabledPlayerHoldTheClip) {
  Animation& anim = Player(Make("obj"), animtest::EventClip("clip", AnimationWrapMode::Once));
  anim.Play();
  Frames(10);
  // Frames go on being counted at time scale 0 while clip time stands still.
  ctx.time().SetTimeScale(0.0f);
  Frames(100);
  EXPECT_NEAR(anim.GetState("clip")->time, 10.0 / 60.0, 1e-5);
  ctx.time().SetTimeScale(1.0f);
  anim.SetEnabled(false);
  Frames(100);
  // A disabled player is held, not stopped, and goes on from the same place when enabled.
  EXPECT_TRUE(anim.isPlaying());
  anim.SetEnabled(true);
  Frames(20);
  // The clip has moved for 10 + 20 = 30 steps, or 0.5 s, so "b" is due. The frame number also
  // counts the 200 held frames: 30 + 200 = 230.
  EXPECT_EQ(HeardAt(230), (std::vector<std::string>{"b"}));
}

TEST_F(AnimationTest, EventThatStopsOrDestroysEndsTheStep) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "clip";
  clip->length = 0.01f;  // every event passes in the first step
  // Events at the same time come in listed order, so "a" is heard before "stop". "b" is due in
  // that same step and must not follow.
  clip->events = {animtest::Event(0.0f, "a"), animtest::Event(0.0f, "stop"),
                  animtest::Event(0.005f, "b")};
  GameObject& go = Make("obj");
  Animation& anim = Player(go, clip);
  receiver->onHeard = [&](const std::string& n) {
    if (n == "stop") anim.Stop();
  };
  anim.Play();
  Frames(1);
  EXPECT_EQ(HeardAt(1), (std::vector<std::string>{"a", "stop"}));

  GameObject& doomed = Make("doomed");
  // A copy, so that giving it other events leaves the first player's clip as it was.
  auto clip2 = std::make_shared<AnimationClip>(*clip);
  clip2->events = {animtest::Event(0.0f, "die"), animtest::Event(0.005f, "b")};
  Animation& anim2 = Player(doomed, clip2);
  // `receiver` is now the doomed object's, so this callback does not replace the one set above.
  receiver->onHeard = [&](const std::string& n) {
    if (n == "die") ctx.Destroy(doomed);
  };
  anim2.Play();
  Frames(3);
  // Neither the stopped nor the destroyed player may stay tracked. The doomed object's log is not
  // read, as its Receiver goes with the object.
  EXPECT_EQ(ctx.Get<AnimationSystem>().TrackedCount(), 0u);
}

TEST_F(AnimationTest, EventWithoutReceiverWarnsOnceAndArgumentsArrive) {
  GameObject& go = Make("obj");
  float got = 0.0f;
  ctx.Get<Operations>().Register<Receiver>(
      "Amount", [&](Receiver&, const Argument& a) { got = std::get<float>(a); });
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "clip";
  clip->length = 0.5f;
  clip->wrapMode = AnimationWrapMode::Loop;
  AnimationEvent amount = animtest::Event(0.1f, "Amount");
  // The kind set here picks which field is sent; std::get would throw if the argument held
  // anything but a float.
  amount.parameter = EventParameter::Float;
  amount.floatParameter = 2.5f;
  clip->events = {amount, animtest::Event(0.2f, "Nobody")};
  Player(go, clip).Play();
  // Two seconds are four passes of the 0.5 s loop, so "Nobody" comes due four times but is warned
  // about once.
  Frames(120);
  EXPECT_FLOAT_EQ(got, 2.5f);
  EXPECT_EQ(ctx.log().Count("'Nobody'"), 1);
}

TEST_F(AnimationTest, PlayAutomaticallyPlaysTheDefaultClipWhenEnabled) {
  GameObject& go = Make("obj");
  // Inactive first, so the clip can be assigned before the player is ever enabled;
  // playAutomatically is left at its default.
  go.SetActive(false);
  auto& anim = go.AddComponent<Animation>();
  anim.clip = animtest::EventClip("idle", AnimationWrapMode::Loop);
  EXPECT_FALSE(anim.isPlaying());
  go.SetActive(true);
  // No frame is stepped in between: SetActive itself starts the clip.
  EXPECT_TRUE(anim.IsPlaying("idle"));
}

}  // namespace
}  // namespace engine
