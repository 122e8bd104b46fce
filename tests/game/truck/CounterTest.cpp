// Camera-facing widgets: the per-mode counter choice, texts, the money
// counter's lift, and turning to the camera.
#include "engine/camera/Camera.h"
#include "game/truck/PlayerCounter.h"
#include "tests/game/truck/RoadTest.h"

namespace towline {
namespace {

using MT = MechanicType;

// Each test builds a few widgets by hand, wiring private fields directly, then checks active
// flags, texts or transforms. The counter group and the texts answer within the call, so those
// tests run no frames. The lift and the turn to the camera happen over frames, so those tests set
// up the scene first and then advance the host. The camera is created late on purpose, to show
// that a widget copes with its absence.
class CounterTest : public testing::RoadTestBase {
 protected:
  PlayerMoneyCounter& Counter(const std::string& name, MechanicType type) {
    engine::GameObject& object = Make(name);
    auto& counter = object.AddComponent<PlayerMoneyCounter>();
    counter._type = type;
    // The text sits on a child object, so a test can hide it without hiding the counter.
    counter._tmpMoneyCount = Make("text", &object.transform()).AddComponent<engine::TextMesh>();
    return counter;
  }
  engine::Camera& MainCamera(const engine::Vector3& at) {
    engine::GameObject& object = Make("camera");
    object.SetTag(engine::Camera::kMainCameraTag);
    object.transform().SetPosition(at);
    return object.AddComponent<engine::Camera>();
  }
};

// The steps run in order on one group, so shown is the state built up so far and not the result of
// mode alone: Core leaves three counters on in the first row and one in the last.
struct GroupStep {
  MechanicType mode;
  int current;  // index into the counters, -1 for none
  std::vector<bool> shown;
};

// List order decides between matches. Bonus picks counter 1 although counter 2 holds that bit too,
// while Bonus with MoneyShower passes over 1 because it lacks a bit. No counter holds both Core
// and Bonus, so the result is null and the current one is hidden.
TEST_F(CounterTest, TheFirstCounterHoldingEveryBitOfTheModeIsTheOneShown) {
  PlayerCounterGroup<PlayerMoneyCounter> group;
  std::vector<PlayerMoneyCounter*> counters = {&Counter("core", MT::Core | MT::Tutorial),
                                               &Counter("bonus", MT::Bonus),
                                               &Counter("both", MT::Bonus | MT::MoneyShower)};
  for (auto* c : counters) group._counters.push_back(*c);
  // A change hides just the counter that was current. That is why counter 2 stays on through the
  // Bonus row without having been chosen.
  const std::vector<GroupStep> steps = {
      {MT::Core, 0, {true, true, true}},  // nothing was current: only switched on
      {MT::Tutorial, 0, {true, true, true}},
      {MT::Bonus, 1, {false, true, true}},
      {MT::MoneyShower, 2, {false, false, true}},
      {MT::Bonus | MT::MoneyShower, 2, {false, false, true}},
      {MT::Core | MT::Bonus, -1, {false, false, false}},
      {MT::Core, 0, {true, false, false}},
  };
  for (const GroupStep& step : steps) {
    PlayerMoneyCounter* got = group.GetCurrentCounter(step.mode);
    EXPECT_EQ(got, step.current < 0 ? nullptr : counters[step.current])
        << static_cast<int>(step.mode);
    for (std::size_t i = 0; i < counters.size(); ++i) {
      EXPECT_EQ(counters[i]->gameObject().activeSelf(), step.shown[i])
          << static_cast<int>(step.mode) << " counter " << i;
    }
  }
}

TEST_F(CounterTest, TextsAreWrittenAsTheyAreAndAHiddenTextStaysHidden) {
  PlayerMoneyCounter& counter = Counter("money", MT::Core);
  counter._tmpMoneyCount->gameObject().SetActive(false);
  counter.SetText(250);
  EXPECT_EQ(counter._tmpMoneyCount->text, "250");
  EXPECT_FALSE(counter._tmpMoneyCount->gameObject().activeSelf());
  engine::GameObject& object = Make("loss");
  auto& loss = object.AddComponent<DamageCoast>();
  loss._tmpMoneyCount = object.AddComponent<engine::TextMesh>();
  loss.PlayAnimation(15);
  EXPECT_EQ(loss._tmpMoneyCount->text, "-15");
}

struct LiftCase {
  bool pivot;
  std::vector<std::pair<float, bool>> extras;  // height, shown
  float y;
};

class CounterLiftTest : public CounterTest, public ::testing::WithParamInterface<LiftCase> {};

// The pivot is set to the lift, not moved by it: from 9, no extras gives 0 and a tallest shown
// extra of 2 gives 2.
TEST_P(CounterLiftTest, ThePivotRisesOnceByTheTallestShownExtra) {
  PlayerMoneyCounter* counter = nullptr;
  engine::GameObject* pivot = nullptr;
  Built([&] {
    counter = &Counter("money", MT::Core);
    pivot = &Make("pivot", &counter->transform());
    // No case expects a lift of 9, so a 9 afterwards means the pivot was never written.
    pivot->transform().SetLocalPosition({0, 9, 0});
    if (GetParam().pivot) counter->liftingPivot = pivot->transform();
    for (const auto& [height, shown] : GetParam().extras) {
      engine::GameObject& object = Make("extra");
      auto& extra = object.AddComponent<AdditionalHeightObject>();
      extra.height = height;
      object.SetActive(shown);
      counter->additionalHeightObjects.push_back(extra);
    }
  });
  host.RunFrames(1);
  EXPECT_FLOAT_EQ(pivot->transform().localPosition().y, GetParam().y);
  // Measuring again would now count the hidden extras as well, for example 3 instead of 2 in the
  // last case.
  for (auto& extra : counter->additionalHeightObjects) extra->gameObject().SetActive(true);
  host.RunFrames(1);
  EXPECT_FLOAT_EQ(pivot->transform().localPosition().y, GetParam().y);  // once
}

// In the last case the hidden 3 is skipped and the larger of 1 and 2 is taken, not their sum.
INSTANTIATE_TEST_SUITE_P(
    Extras, CounterLiftTest,
    ::testing::Values(LiftCase{false, {{2.0f, true}}, 9.0f}, LiftCase{true, {}, 0.0f},
                      LiftCase{true, {{2.0f, false}}, 0.0f},
                      LiftCase{true, {{1.0f, true}, {3.0f, false}, {2.0f, true}}, 2.0f}));

TEST_F(CounterTest, AWidgetWaitsForACameraThenFacesItWithOneRoutine) {
  engine::GameObject& widget = Make("widget");
  auto& face = widget.AddComponent<LookAtCamera>();
  host.RunFrames(3);
  EXPECT_NEAR(widget.transform().forward().z, 1.0f, 1e-5f);
  // Counted while the widget is still waiting for a camera, so its routine is among those running.
  const std::size_t running = ctx.routines().RunningCount();
  face.SetEnabled(false);
  face.SetEnabled(true);
  EXPECT_EQ(ctx.routines().RunningCount(), running);  // replaced, not added
  MainCamera({0, 0, -10});
  host.RunFrames(1);
  EXPECT_NEAR(widget.transform().forward().z, -1.0f, 1e-5f);
}

// Seen from the origin the camera lies at (10, 5, 0). Facing it fully would tilt forward to about
// (0.89, 0.45, 0); dropping the height leaves (1, 0, 0).
TEST_F(CounterTest, AConstrainedWidgetTurnsOnlyAboutTheVertical) {
  engine::GameObject& widget = Make("widget");
  widget.AddComponent<LookAtCameraWithConstrains>();
  host.RunFrames(2);  // no camera yet
  MainCamera({10, 5, 0});
  host.RunFrames(1);
  const engine::Vector3 forward = widget.transform().forward();
  EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
  EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace towline
