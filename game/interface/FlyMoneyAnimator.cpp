/*
 * Spreads coins over time with tween sequences and flies each one to the target. A request is
 * queued as a callback; when that runs, `Fly` rereads the positions, picks a schedule and queues
 * the spawns, and `Spawn` makes the single coins. Coin 0 alone carries the caller's landing call.
 * A counter of flights still spawning lets overlapping flights share one sound.
 */
#include "game/interface/FlyMoneyAnimator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/data/Prefab.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/foundation/DebugX.h"
#include "game/foundation/Extansions.h"

namespace towline {
namespace {

constexpr engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Keeps the step count of an absurd duration inside int; such a count only
// reaches the log line (no coins means no steps are built).
constexpr float kMostSteps = 16777216.0f;

// Whole steps that fit in the duration, at least 1: with a step of 0.25, a duration of 1.1 gives 4
// and one of 0.1 gives 1. A NaN quotient fails the comparison and also gives 1.
int StepsIn(float duration, float step) {
  const float steps = std::trunc(duration / step);
  return steps >= 1.0f ? static_cast<int>(std::min(steps, kMostSteps)) : 1;
}

std::string Text(float value) { return Extansions::FloatText(value); }

}  // namespace

void FlyMoneyAnimator::PlayAnimation(int count, engine::Transform* target,
                                     FirstLanding onEndFlyFirstMoney) {
  PlayAnimation(count, target, std::move(onEndFlyFirstMoney), _moneyPrafab.Get());
}

void FlyMoneyAnimator::PlayAnimation(int count, engine::Transform* target,
                                     FirstLanding onEndFlyFirstMoney,
                                     engine::GameObject* moneyPrefab) {
  ReportMissing(target, moneyPrefab, false);
  Flight flight;
  flight.start = transform().position();
  flight.end = target != nullptr ? target->position() : flight.start;
  flight.onFirstLanding = std::move(onEndFlyFirstMoney);
  flight.prefab = moneyPrefab;
  // The target may be destroyed before the callback runs; `Fly` then keeps the end position stored
  // here.
  engine::Ref<engine::Transform> targetRef(target);
  engine::Sequence sequence = engine::TweenManager::Of(Ctx()).MakeSequence();
  sequence.AppendCallback([this, count, targetRef, flight = std::move(flight)]() mutable {
    Fly(count, targetRef, std::move(flight));
  });
  // Ties the sequence to the animator, since the callback uses `this`.
  sequence.SetTarget(*this);
}

void FlyMoneyAnimator::ReportMissing(const engine::Transform* target,
                                     const engine::GameObject* prefab, bool inSequence) const {
  engine::Logger& log = Ctx().log();
  if (target == nullptr) {
    log.Error(inSequence ? "target == null       in sequence"
                         : "target == null       before sequence");
  }
  if (prefab == nullptr) {
    log.Error(inSequence ? "moneyPrefab == null        in sequence"
                         : "moneyPrefab == null        before sequence");
  }
}

void FlyMoneyAnimator::Fly(int count, const engine::Ref<engine::Transform>& target, Flight flight) {
  engine::Transform* to = target.Get();
  ReportMissing(to, flight.prefab.Get(), true);
  flight.start = transform().position();
  if (to != nullptr) flight.end = to->position();
  flight.duration = _animationDuration;

  // A negative count becomes 0 and a large one is cut to `_maxCountAnimation`.
  const int n = std::max(0, std::min(_maxCountAnimation, count));
  const float duration = flight.duration;
  const float interval = n > 0 ? duration / static_cast<float>(n) : 0.0f;
  const float step = Ctx().time().fixedDeltaTime();
  engine::Sequence spawns = engine::TweenManager::Of(Ctx()).MakeSequence();
  spawns.SetTarget(*this);
  // The spawn callbacks share one immutable flight instead of copying it for each step.
  auto shared = std::make_shared<const Flight>(std::move(flight));

  // With 10 coins over 1 second the interval is 0.1; at a physics step of 0.02 each coin gets its
  // own callback, the first after 0.1 and the last after 1 second.
  if (interval > step) {
    DebugX::ColorMessage(Ctx(),
                         "FlyMoneyAnimator::  count " + std::to_string(n) + "   interval " +
                             Text(interval) + "        duration " + Text(duration),
                         kWhite);
    StartSound();
    for (int k = 0; k < n; ++k) {
      spawns.AppendInterval(interval);
      spawns.AppendCallback([this, k, n, shared] {
        Spawn(k, *shared);
        if (k == n - 1) EndSpawns();
      });
    }
    return;
  }

  const int steps = StepsIn(duration, step);
  const int perStep = n / steps;
  // Splits n coins into steps whose sizes differ by at most one, the smaller steps first. For 10
  // coins in 4 steps, `perStep` is 2, `fewer` is 4 * 3 - 10 = 2 and `more` is 10 - 8 = 2, so the
  // steps make 2, 2, 3 and 3 coins.
  const int fewer = steps * (perStep + 1) - n;
  const int more = n - steps * perStep;
  DebugX::ColorMessage(Ctx(),
                       "FlyMoneyAnimator::    " + std::to_string(perStep) + " * " +
                           std::to_string(fewer) + " + " + std::to_string(perStep + 1) + " * " +
                           std::to_string(more) + " = " + std::to_string(n) + "     interval " +
                           Text(step) + "        duration " + Text(duration),
                       kWhite);
  // Leaves before `StartSound`, as no last spawn would come to lower its counter. A count of 0
  // therefore brings no landing call either.
  if (n == 0) return;
  StartSound();
  for (int k = 0; k < steps; ++k) {
    // Each larger step already passed shifts the start by one. In the example of 10 coins in 4
    // steps the first indices are 0, 2, 4 and 4 * 0 + 3 * 2 + 1 = 7.
    const int first = k * perStep + std::max(0, k - fewer);
    const int coins = k < fewer ? perStep : perStep + 1;
    spawns.AppendInterval(step);
    spawns.AppendCallback([this, first, coins, last = k == steps - 1, shared] {
      SpawnRange(first, coins, *shared);
      if (last) EndSpawns();
    });
  }
}

void FlyMoneyAnimator::StartSound() {
  if (!soundReady_) {
    _flySound.Init(*this);
    soundReady_ = true;
  }
  // Counts flights, not coins: a second flight raises it to 2, and the sound goes on until both
  // have called `EndSpawns`.
  if (flightsSpawning_++ == 0) _flySound.PlayFrequently(0.0f);
}

void FlyMoneyAnimator::EndSpawns() {
  if (--flightsSpawning_ == 0) _flySound.Stop();
}

void FlyMoneyAnimator::SpawnRange(int first, int count, const Flight& flight) const {
  for (int index = first; index < first + count; ++index) Spawn(index, flight);
}

void FlyMoneyAnimator::Spawn(int index, const Flight& flight) const {
  engine::GameObject* prefab = flight.prefab.Get();
  engine::GameObject* coin =
      prefab != nullptr ? engine::Instantiate(*prefab, _spawnParent.Get()) : nullptr;
  // The conditional yields a temporary that the const reference keeps alive to the end of the
  // method; the lambdas below store their own copies.
  const FirstLanding& onLanding = index == 0 ? flight.onFirstLanding : FirstLanding{};
  const float duration = flight.duration;
  if (coin == nullptr) {
    if (!onLanding) return;
    // Stands in for the missing coin's flight. It captures values, not `this`, so it does not need
    // the animator to live on.
    engine::TweenManager::Of(Ctx())
        .MakeSequence()
        .AppendInterval(_flyDuration)
        .AppendCallback([onLanding, duration] { onLanding(duration); });
    return;
  }

  engine::Random& random = Ctx().random();
  engine::Transform& t = coin->transform();
  t.SetPosition(flight.start);
  // Separate variables fix the order of the random draws, which C++ leaves open for function
  // arguments. A 0 in `_enableAxis` removes the turn about that axis.
  const auto angles = [&random, this] {
    const float a = random.Range(0.0f, 360.0f);
    const float b = random.Range(0.0f, 360.0f);
    const float c = random.Range(0.0f, 360.0f);
    return engine::Vector3(a, b, c) * _enableAxis;
  };
  t.SetRotation(engine::math::Euler(angles()));
  engine::Ref<engine::GameObject> coinRef(coin);
  engine::DOMove(t, flight.end, _flyDuration)
      .SetEase(engine::Ease::Linear)
      .OnComplete([coinRef, onLanding, duration] {
        // The caller gets the spread of the spawns, not the fly time. The call may destroy the
        // coin, so the reference is read after it.
        if (onLanding) onLanding(duration);
        engine::GameObject* landed = coinRef.Get();
        if (landed == nullptr || landed->IsDestroyed()) return;
        // The turn can have several loops, each as long as the whole move, so it may still be
        // running at landing and must end before its transform goes.
        engine::TweenManager::Of(landed->Ctx()).Kill(landed->transform());
        landed->Ctx().Destroy(*landed);
      });
  engine::DOScale(t, t.localScale() * _scaleCoef, _flyDuration).SetEase(engine::Ease::Linear);
  const engine::Vector3 turn = angles();
  engine::DORotate(t, turn, _flyDuration, engine::RotateMode::FastBeyond360)
      .SetRelative()
      .SetEase(engine::Ease::Linear)
      .SetLoops(random.Range(1, 5), engine::LoopType::Incremental);
}

// The remaining spawn callbacks die with the animator, so `EndSpawns` can't be relied on to stop
// the sound.
void FlyMoneyAnimator::OnDestroy() { _flySound.Stop(); }

}  // namespace towline
