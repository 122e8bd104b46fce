// Flying coins: the spawn schedule by count and duration, the one
// first-landing call, positions taken at the flight step, missing pieces,
// the fly sound and the animator's teardown.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/foundation/TarselGameSettings.h"
#include "game/interface/FlyMoneyAnimator.h"
#include "tests/support/EngineFixture.h"

namespace towline {
namespace {

// A quarter of the 0.02 s spawn step, so the coin count is looked at several times between two
// batches.
constexpr float kFrame = 0.005f;

// Coins are spawned under an otherwise empty parent, so its child count is the number of coins in
// flight. With the default flight of 100 s that equals the number spawned so far.
class FlyMoneyAnimatorTest : public engine::testing::EngineFixture {
 protected:
  FlyMoneyAnimatorTest() {
    host.SetFrameTime(kFrame);
    animator = &Make("animator").AddComponent<FlyMoneyAnimator>();
    target = &Make("target").transform();
    target->SetPosition(engine::Vector3(10.0f, 0.0f, 0.0f));
    coin = &Make("coin");
    coins = &Make("coins").transform();
    animator->_moneyPrafab = coin;
    animator->SetSpawnParent(coins);
    animator->_animationDuration = 1.0f;
    animator->_flyDuration = 100.0f;  // nothing lands unless a case says so
    animator->_scaleCoef = 0.5f;
  }

  int Spawned() const { return coins->childCount(); }

  FlyMoneyAnimator* animator = nullptr;
  engine::Transform* target = nullptr;
  engine::GameObject* coin = nullptr;
  engine::Transform* coins = nullptr;
};

// Spawn moments after the flight step, with the coins each one makes.
using Schedule = std::vector<std::pair<double, int>>;

// The first coin leaves after one interval and not at once: 10 coins in 1 s leave at 0.1, 0.2 and
// so on up to 1.0.
Schedule EveryInterval(float duration, int n) {
  const float interval = duration / static_cast<float>(n);
  Schedule s;
  for (int k = 0; k < n; ++k) s.emplace_back((k + 1) * static_cast<double>(interval), 1);
  return s;
}

// Runs of (steps, coins per step), one step every 0.02 s.
Schedule Batched(std::vector<std::pair<int, int>> runs) {
  // The step number carries on from one run to the next: {30, 1}, {20, 2} gives one coin a step up
  // to 0.6 s, then two a step up to 1.0 s, 70 in all.
  Schedule s;
  int k = 0;
  for (const auto& [steps, each] : runs) {
    for (int i = 0; i < steps; ++i, ++k) s.emplace_back((k + 1) * static_cast<double>(0.02f), each);
  }
  return s;
}

TEST_F(FlyMoneyAnimatorTest, CoinsLeaveOnTheScheduleOfTheirCountAndDuration) {
  struct Case {
    float duration;
    int count;
    Schedule schedule;
  };
  // The interval is duration / count. Above 0.02 s each coin has its own moment (49 coins: 0.0204
  // s); from 0.02 s down they leave in steps. 70 coins over 50 steps are one each with 20 left
  // over, so the last 20 steps take two. In 0.9 s there are 45 steps, and 100 = 45 * 2 + 10 gives
  // the last ten a third coin. 5000 runs the schedule of 100, and a duration shorter than a step
  // puts all coins in one.
  const std::vector<Case> cases = {
      {1.0f, 10, EveryInterval(1.0f, 10)},
      {1.0f, 49, EveryInterval(1.0f, 49)},
      {1.0f, 50, Batched({{50, 1}})},
      {1.0f, 70, Batched({{30, 1}, {20, 2}})},
      {1.0f, 100, Batched({{50, 2}})},
      {1.0f, 5000, Batched({{50, 2}})},
      {0.9f, 100, Batched({{35, 2}, {10, 3}})},
      {1.3f, 100, Batched({{30, 1}, {35, 2}})},
      {0.0f, 10, Batched({{1, 10}})},
      {0.01f, 10, Batched({{1, 10}})},
      {1.0f, 0, {}},
      {1.0f, -3, {}},
  };
  for (const Case& c : cases) {
    const std::string label =
        "duration " + std::to_string(c.duration) + " count " + std::to_string(c.count);
    animator->_animationDuration = c.duration;
    int calls = 0;
    animator->PlayAnimation(c.count, target, [&calls](float) { ++calls; });
    EXPECT_EQ(Spawned(), 0) << label;  // never inside the call
    Frames(1);                         // the flight step
    const double end = c.schedule.empty() ? 0.0 : c.schedule.back().first;
    // Watching goes on for 0.05 s past the last spawn, so a surplus batch would be noticed.
    for (int m = 0; m * static_cast<double>(kFrame) <= end + 0.05; ++m) {
      const double t = m * static_cast<double>(kFrame);
      int expected = 0;
      bool nearMark = false;
      for (const auto& [at, each] : c.schedule) {
        if (at <= t) expected += each;
        // Spawn moments often fall right on a frame, where rounding decides which side they land
        // on. Within 1 ms of one the count is not checked.
        nearMark = nearMark || std::abs(at - t) < 1e-3;
      }
      if (!nearMark) {
        ASSERT_EQ(Spawned(), expected) << label << " at " << t;
      }
      Frames(1);
    }
    int total = 0;
    for (const auto& step : c.schedule) total += step.second;
    EXPECT_EQ(Spawned(), total) << label;
    EXPECT_EQ(calls, 0) << label;  // nothing has landed yet
    const std::vector<engine::Transform*> made = coins->Children();
    // The coins would otherwise fly on into the next case, which expects to start from 0. The
    // frame after the loop lets the destruction take effect.
    for (engine::Transform* one : made) ctx.Destroy(one->gameObject());
    Frames(1);
  }
}

TEST_F(FlyMoneyAnimatorTest, OnlyTheFirstCoinCallsBackWithTheDuration) {
  struct Case {
    int count;
    bool withTemplate;
    int calls;
  };
  // A missing template still brings the one call when coins were asked for, whereas a count of
  // zero or less brings none.
  const std::vector<Case> cases = {{70, true, 1}, {1, true, 1},  {70, false, 1},
                                   {0, true, 0},  {-3, true, 0}, {0, false, 0}};
  animator->_flyDuration = 0.5f;
  for (const Case& c : cases) {
    std::vector<float> calls;
    animator->PlayAnimation(
        c.count, target, [&calls](float d) { calls.push_back(d); },
        c.withTemplate ? coin : nullptr);
    host.RunSeconds(0.5);
    EXPECT_TRUE(calls.empty()) << c.count;  // the first coin is still flying
    // By now 1.7 s have passed: the last coin leaves at 1.0 s and lands at 1.5 s. A single coin
    // also leaves at 1.0 s, as its interval is the whole duration.
    host.RunSeconds(1.2);
    // The value passed is the animation's duration of 1, not the flight time of 0.5.
    EXPECT_EQ(calls, std::vector<float>(c.calls, 1.0f)) << c.count << " " << c.withTemplate;
    EXPECT_EQ(Spawned(), 0) << c.count;  // every coin landed and went
  }
}

TEST_F(FlyMoneyAnimatorTest, PositionsAreTakenAtTheFlightStepAndNotFollowedLater) {
  animator->_animationDuration = 0.1f;
  animator->_flyDuration = 1.0f;
  target->SetPosition(engine::Vector3(0.0f, 0.0f, 10.0f));
  // The target is moved along a different axis at each stage: z at the call, x before the flight
  // step, y after it. Only the x position may count, so the coin has to travel from x 1 towards x
  // 11 with y and z at zero.
  animator->PlayAnimation(1, target);
  animator->transform().SetPosition(engine::Vector3(1.0f, 0.0f, 0.0f));
  target->SetPosition(engine::Vector3(11.0f, 0.0f, 0.0f));
  Frames(1);
  target->SetPosition(engine::Vector3(0.0f, 10.0f, 0.0f));
  host.RunSeconds(1.05);  // the coin left at 0.1 s and is nearly there
  ASSERT_EQ(Spawned(), 1);
  const engine::Vector3 at = coins->Children()[0]->position();
  EXPECT_GT(at.x, 9.0f);
  EXPECT_LT(at.x, 11.0f);
  EXPECT_NEAR(at.y, 0.0f, 1e-4f);
  EXPECT_NEAR(at.z, 0.0f, 1e-4f);
}

TEST_F(FlyMoneyAnimatorTest, AMissingTargetFallsBackToWhereItWasAskedFor) {
  animator->_animationDuration = 0.1f;
  animator->_flyDuration = 1.0f;
  struct Case {
    bool atRequest;
    engine::Vector3 end;
  };
  // Gone at the flight step only: the noted position; gone at both: the
  // animator's own.
  const std::vector<Case> cases = {{true, {10.0f, 0.0f, 0.0f}}, {false, {2.0f, 0.0f, 0.0f}}};
  for (const Case& c : cases) {
    animator->transform().SetPosition(engine::Vector3(2.0f, 0.0f, 0.0f));
    engine::GameObject& gone = Make("gone");
    gone.transform().SetPosition(engine::Vector3(10.0f, 0.0f, 0.0f));
    animator->PlayAnimation(1, c.atRequest ? &gone.transform() : nullptr);
    // The animator moves away after the request, so an end at x 2 proves that its position was
    // noted at the call. The flight itself starts from the origin.
    animator->transform().SetPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
    // Destroyed at once, so the target is already gone when the flight step looks for it.
    ctx.DestroyImmediate(gone);
    host.RunSeconds(1.05);
    ASSERT_EQ(Spawned(), 1);
    const engine::Vector3 at = coins->Children()[0]->position();
    // The coin is about 0.95 s into a flight of 1 s, so a tenth of the distance is allowed: 1.0
    // for the target at 10 and 0.2 for the one at 2.
    EXPECT_NEAR(glm::length(at - c.end), 0.0f, 0.1f * glm::length(c.end)) << c.atRequest;
    host.RunSeconds(0.2);
    EXPECT_EQ(Spawned(), 0);
  }
  // Only the null row lacks a target at the call, but both rows lack one at the flight step.
  EXPECT_EQ(ctx.log().Count("target == null       before sequence"), 1);
  EXPECT_EQ(ctx.log().Count("target == null       in sequence"), 2);
}

TEST_F(FlyMoneyAnimatorTest, LogLinesNameTheSchedule) {
  animator->PlayAnimation(10, target);
  // Without a template the schedule is still worked out and logged, next to the two lines about
  // the missing piece.
  animator->PlayAnimation(70, target, {}, nullptr);
  animator->PlayAnimation(50, target);  // an interval of exactly one step batches
  // One frame brings all three requests to their flight step, where the "in sequence" line is
  // written.
  Frames(1);
  EXPECT_TRUE(ctx.log().Contains(
      "<color=#FFFFFF>FlyMoneyAnimator::  count 10   interval 0.1        duration 1</color>"));
  EXPECT_TRUE(
      ctx.log().Contains("<color=#FFFFFF>FlyMoneyAnimator::    1 * 30 + 2 * 20 = 70     "
                         "interval 0.02        duration 1</color>"));
  EXPECT_TRUE(
      ctx.log().Contains("<color=#FFFFFF>FlyMoneyAnimator::    1 * 50 + 2 * 0 = 50     "
                         "interval 0.02        duration 1</color>"));
  EXPECT_EQ(ctx.log().Count("moneyPrefab == null        before sequence"), 1);
  EXPECT_EQ(ctx.log().Count("moneyPrefab == null        in sequence"), 1);
}

TEST_F(FlyMoneyAnimatorTest, TheFlySoundRunsFromTheFlightStepToTheLastSpawn) {
  animator->_flySound.Frequency = 0.1f;
  animator->PlayAnimation(10, target);
  EXPECT_TRUE(animator->_flySound.PlayFrequentlySequences.empty());
  Frames(1);
  EXPECT_FALSE(animator->_flySound.PlayFrequentlySequences.empty());
  host.RunSeconds(0.5);
  animator->PlayAnimation(10, target);  // overlaps the first
  // The second flight began at about 0.5 s and spawns until about 1.5 s. At 1.1 s the first has
  // finished, and its end must not silence the sound the second still needs.
  host.RunSeconds(0.6);                 // the first has spawned its last
  EXPECT_FALSE(animator->_flySound.PlayFrequentlySequences.empty());
  host.RunSeconds(0.6);
  EXPECT_TRUE(animator->_flySound.PlayFrequentlySequences.empty());
  // Set up once per animator: one sound-off subscription for both flights.
  EXPECT_EQ(TarselGameSettings::OnDisableSound(ctx).Count(), 1u);
}

TEST_F(FlyMoneyAnimatorTest, SpawnsEndWithTheAnimator) {
  int calls = 0;
  animator->PlayAnimation(100, target, [&calls](float) { ++calls; });
  // Two coins leave at each 0.02 s step, so after 0.1 s some are out and most are still to come.
  host.RunSeconds(0.1);
  const int before = Spawned();
  EXPECT_GT(before, 0);
  ctx.Destroy(animator->gameObject());
  host.RunSeconds(1.0);
  // The coins already out belong to their own parent and stay, none having landed, so an equal
  // count means that no more were spawned after the animator went.
  EXPECT_EQ(Spawned(), before);
}

}  // namespace
}  // namespace towline
