/*
 * Checks how an Animator moves between the states of a controller and how a state plays its clip.
 * Param, Go and Clip build the parts that Controller joins into one graph, and AnimatorTest gives
 * each of its tests a fresh copy. The transition tests set parameters, step frames and then read
 * the state's name. PressTest has a one-state controller whose clip carries events and a curve,
 * for speed, event calls and Play. The expected counts rest on 60 frames a second, so 30 frames
 * are 0.5 s.
 */
#include <memory>
#include <string>
#include <vector>

#include "AnimTestSupport.h"
#include "engine/anim/Animator.h"

namespace engine {
namespace {

using animtest::Receiver;

AnimatorParameter Param(std::string name, AnimatorParameterType type) {
  AnimatorParameter p;
  p.name = std::move(name);
  p.type = type;
  return p;
}

// The defaults give a transition that depends on its conditions alone. The time `at` counts in
// clip lengths and matters once exitTime is true: 1 on the 0.5 s open clip means 0.5 s, or 30
// frames.
AnimatorTransition Go(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                      bool exitTime = false, float at = 1.0f) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = std::move(conditions);
  t.hasExitTime = exitTime;
  t.exitTime = at;
  return t;
}

std::shared_ptr<AnimationClip> Clip(std::string name, float length, AnimationWrapMode mode) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::move(name);
  c->length = length;
  c->wrapMode = mode;
  return c;
}

// A controller with every kind of parameter and transition:
//   Idle -(trigger "open")-> Open -(exit time 1)-> Idle
//   Idle -(bool "isGreen")-> Green -(!isGreen)-> Idle
//   any -(int "char" == 3)-> Special
//   Idle -("speed" > 0.5)-> Fast
std::shared_ptr<AnimatorController> Controller() {
  auto c = std::make_shared<AnimatorController>();
  c->parameters = {
      Param("open", AnimatorParameterType::Trigger), Param("isGreen", AnimatorParameterType::Bool),
      Param("char", AnimatorParameterType::Int), Param("speed", AnimatorParameterType::Float)};
  // Idle stands first and the tests expect it as the state before any frame has run. The last
  // three states have no clip, so entering a state and reading its name must work without one.
  c->states = {{"Idle", Clip("idle", 1.0f, AnimationWrapMode::Loop), 1.0f, ""},
               {"Open", Clip("open", 0.5f, AnimationWrapMode::Once), 1.0f, ""},
               {"Green", nullptr, 1.0f, ""},
               {"Special", nullptr, 1.0f, ""},
               {"Fast", nullptr, 1.0f, ""}};
  c->transitions = {
      Go("Idle", "Open", {{"open", ConditionMode::If, 0}}),
      Go("Open", "Idle", {}, true, 1.0f),
      Go("Idle", "Green", {{"isGreen", ConditionMode::If, 0}}),
      Go("Green", "Idle", {{"isGreen", ConditionMode::IfNot, 0}}),
      Go("", "Special", {{"char", ConditionMode::Equals, 3}}),
      Go("Idle", "Fast", {{"speed", ConditionMode::Greater, 0.5f}}),
  };
  return c;
}

class AnimatorTest : public testing::EngineFixture {
 protected:
  // Members are initialised in the order they are declared, so `go` has to stay above `animator`,
  // which is made from it.
  AnimatorTest() : go(Make("obj")), animator(go.AddComponent<Animator>()) {
    animator.controller = Controller();
  }
  GameObject& go;
  Animator& animator;
};

// One row: `act` sets parameters on a fresh animator, `frames` is how long to run, and `state` is
// the name expected at the end.
struct TransitionCase {
  std::string name;
  std::function<void(Animator&)> act;
  int frames;
  std::string state;
};

class AnimatorTransitionTest : public AnimatorTest,
                               public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(AnimatorTransitionTest, ConditionsPickTheState) {
  EXPECT_EQ(animator.currentStateName(), "Idle");
  GetParam().act(animator);
  Frames(GetParam().frames);
  EXPECT_EQ(animator.currentStateName(), GetParam().state);
}

// ExitTimeReturns runs 32 frames: one to enter Open, 30 for its 0.5 s clip and one to spare for
// the way back. IntFromAnyState also sets isGreen, and its two frames leave room to pass through
// Green before Special. FloatAtThreshold shows that Greater is strict, as 0.5 is not above 0.5 and
// the state stays Idle.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorTransitionTest,
    ::testing::Values(
        TransitionCase{"NothingSet", [](Animator&) {}, 5, "Idle"},
        TransitionCase{"Trigger", [](Animator& a) { a.SetTrigger("open"); }, 1, "Open"},
        TransitionCase{"ExitTimeReturns", [](Animator& a) { a.SetTrigger("open"); }, 32, "Idle"},
        TransitionCase{"ResetTrigger",
                       [](Animator& a) {
                         a.SetTrigger("open");
                         a.ResetTrigger("open");
                       },
                       3, "Idle"},
        TransitionCase{"Bool", [](Animator& a) { a.SetBool("isGreen", true); }, 1, "Green"},
        TransitionCase{"IntFromAnyState",
                       [](Animator& a) {
                         a.SetBool("isGreen", true);
                         a.SetInteger("char", 3);
                       },
                       2, "Special"},
        TransitionCase{"IntNotEqual", [](Animator& a) { a.SetInteger("char", 2); }, 2, "Idle"},
        TransitionCase{"FloatAboveThreshold", [](Animator& a) { a.SetFloat("speed", 0.6f); }, 1,
                       "Fast"},
        TransitionCase{"FloatAtThreshold", [](Animator& a) { a.SetFloat("speed", 0.5f); }, 3,
                       "Idle"},
        TransitionCase{"DisabledFreezes",
                       [](Animator& a) {
                         // The animator is disabled before the trigger is set, so no frame can act
                         // on the trigger in between.
                         a.SetEnabled(false);
                         a.SetTrigger("open");
                       },
                       5, "Idle"}),
    [](const auto& info) { return info.param.name; });

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransition) {
  animator.SetTrigger("open");
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "Open");
  Frames(31);  // back in Idle after the open clip's length
  EXPECT_EQ(animator.currentStateName(), "Idle");
  // Idle leaves for Open as soon as the trigger is set, so a trigger that outlived its transition
  // would show up within these frames.
  Frames(5);
  EXPECT_EQ(animator.currentStateName(), "Idle") << "the trigger does not fire twice";
}

// Each change gets a frame of its own. With both calls before one frame the bool would already be
// false again, and Green would not be entered.
TEST_F(AnimatorTest, GreenReturnsWhenTheBoolClears) {
  animator.SetBool("isGreen", true);
  Frames(1);
  animator.SetBool("isGreen", false);
  Frames(1);
  EXPECT_EQ(animator.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, UnknownOrWrongTypedParametersWarnOnceAndChangeNothing) {
  // The same unknown name is set twice with different values, yet one warning is expected. The
  // third call names a real parameter of another type, which gets its own message.
  animator.SetFloat("nope", 1.0f);
  animator.SetFloat("nope", 2.0f);
  animator.SetFloat("isGreen", 1.0f);
  EXPECT_EQ(ctx.log().Count("'nope' does not exist"), 1);
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "'isGreen' is not a float"));
  // The refused float must not leak into the bool, and reading an unknown float gives 0 rather
  // than failing.
  EXPECT_FALSE(animator.GetBool("isGreen"));
  EXPECT_EQ(animator.GetFloat("nope"), 0.0f);
  EXPECT_TRUE(animator.HasParameter("char"));
  EXPECT_FALSE(animator.HasParameter("nope"));
}

// A press-like state: its speed follows a float parameter, 0 freezes it, and
// its clip calls two handlers by name on the object's behaviours.
class PressTest : public testing::EngineFixture {
 protected:
  PressTest() {
    animtest::RegisterReceiver(ctx, {"EndPress", "EndPressAnimation"});
    auto clip = Clip("press", 1.0f, AnimationWrapMode::Loop);
    // The events sit at the middle and the end of a 1 s clip, so a test can stop between them. The
    // curve takes y from 0 down to -1 over the same second, which makes any playback visible in
    // the transform.
    clip->events = {animtest::Event(0.5f, "EndPress"), animtest::Event(1.0f, "EndPressAnimation")};
    clip->curves = {animtest::Curve("Transform", "localPosition.y", {{0, 0, 0, 0}, {1, -1, 0, 0}})};
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {Param("interactable", AnimatorParameterType::Float)};
    c->states = {{"Press", clip, 1.0f, "interactable"}};
    GameObject& go = Make("press");
    receiver = &go.AddComponent<Receiver>();
    animator = &go.AddComponent<Animator>();
    animator->controller = c;
  }
  Receiver* receiver = nullptr;
  Animator* animator = nullptr;
};

TEST_F(PressTest, SpeedParameterScalesPlaybackAndZeroFreezes) {
  // No value has been given to the speed parameter yet, so the state is expected to stand still at
  // 0 for these 30 frames.
  Frames(30);
  EXPECT_TRUE(receiver->heard.empty());
  EXPECT_EQ(animator->normalizedTime(), 0.0f);
  animator->SetFloat("interactable", 2.0f);
  Frames(15);  // 0.5 s of state time
  ASSERT_EQ(receiver->heard.size(), 1u);
  EXPECT_EQ(receiver->heard[0].name, "EndPress");
  // The 30 frozen frames count too: 30 + 15 = 45.
  EXPECT_EQ(receiver->heard[0].frame, 45);
  animator->SetFloat("interactable", 0.0f);
  // y is read after the speed is set to 0 and before the long wait, so the exact comparison below
  // catches even a small drift.
  const float y = animator->transform().localPosition().y;
  Frames(60);
  EXPECT_EQ(animator->transform().localPosition().y, y);
  EXPECT_EQ(receiver->heard.size(), 1u);
  animator->SetFloat("interactable", 1.0f);
  animator->speed = 2.0f;  // the animator's own speed multiplies in
  // State speed 1 times animator speed 2 over 15 frames adds 0.5 s. That takes the clip from 0.5
  // to 1.0, where the second event sits.
  Frames(15);
  ASSERT_EQ(receiver->heard.size(), 2u);
  EXPECT_EQ(receiver->heard[1].name, "EndPressAnimation");
}

TEST_F(PressTest, DestroyingTheObjectFromAnEventIsSafe) {
  int heard = 0;
  // The object is destroyed while its own event is being delivered, and the second event is due in
  // that same step. The count of 1 shows that delivery ends with the destroy.
  receiver->onHeard = [this, &heard](const std::string&) {
    ++heard;
    ctx.Destroy(receiver->gameObject());
  };
  // One frame covers 60 / 60 = 1 s of state time, which passes the events at 0.5 and 1.0 together.
  animator->SetFloat("interactable", 60.0f);  // both events in one step
  Frames(2);
  EXPECT_EQ(heard, 1);
}

TEST_F(PressTest, PlayJumpsToAStateAndUnknownStateWarns) {
  EXPECT_TRUE(animator->Play("Press", 0.25f));
  // No frame runs between Play and this check, so the jump takes effect at once. The offset is a
  // fraction of the clip, not seconds.
  EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-6f);
  EXPECT_FALSE(animator->Play("Missing"));
  EXPECT_TRUE(ctx.log().Contains(LogLevel::Warning, "Missing"));
}

}  // namespace
}  // namespace engine
