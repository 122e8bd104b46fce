// Tweens, nearest-point queries and followers. Targets: 10,000 concurrent
// float tweens stepped in under 0.5 ms and in at most half tweeny's time per
// step, for every ease (the side-by-side case prints both and the ratio,
// for OutQuad, Linear, InOutSine and OutBack); a nearest-point query on a
// 200-point road spline under 2 µs; 500 followers advanced in under 50 µs.
// Our tweens keep every safety rule while measured: targets checked each
// step, creation order, re-entrancy-safe stepping, a whole context frame.
// Tweeny does less: it steps one tween by hand and hands the value back (the
// loop writes it out), with no targets, ordering or frame around it. Each
// case runs five times; the summary lines are the medians, in wall time.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/Tween.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTweens = 10000;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kRuns = 5;

// The eases compared, by the benchmark's argument.
constexpr engine::Ease kEases[] = {engine::Ease::OutQuad, engine::Ease::Linear,
                                   engine::Ease::InOutSine, engine::Ease::OutBack};
const char* const kEaseNames[] = {"OutQuad", "Linear", "InOutSine", "OutBack"};

// Our side: one frame of the context steps every tween (and nothing else).
struct OurTweens {
  explicit OurTweens(engine::Ease ease) : values(kTweens, 0.0f) {
    ctx.log().SetStderr(false);
    auto& tm = engine::TweenManager::Of(ctx);
    owner = &ctx.CreateObject("owner");
    for (int i = 0; i < kTweens; ++i) {
      float* v = &values[static_cast<std::size_t>(i)];
      tm.To<float>(
            *owner, [v] { return *v; }, [v](const float& x) { *v = x; }, 1.0f + i, 1.0e6f)
          .SetEase(ease);
    }
    ctx.Frame(kFrame);  // starts them
  }
  void Step() { ctx.Frame(kFrame); }
  engine::Context ctx;
  engine::GameObject* owner = nullptr;
  std::vector<float> values;
};

// The peer: the same tweens in tweeny, stepped by hand, each value written out.
struct PeerTweens {
  explicit PeerTweens(int ease) : values(kTweens, 0.0f) {
    tweens.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
      auto t = tweeny::from(0.0f).to(1.0f + static_cast<float>(i)).during(1000000000);
      switch (ease) {
        case 0:
          t.via(tweeny::easing::quadraticOut);
          break;
        case 1:
          t.via(tweeny::easing::linear);
          break;
        case 2:
          t.via(tweeny::easing::sinusoidalInOut);
          break;
        default:
          t.via(tweeny::easing::backOut);
          break;
      }
      tweens.push_back(std::move(t));
    }
  }
  void Step() {
    for (std::size_t i = 0; i < tweens.size(); ++i) values[i] = tweens[i].step(16);
  }
  std::vector<tweeny::tween<float>> tweens;
  std::vector<float> values;
};

// Each ease, five runs in wall time, medians in the summary.
void EveryEase(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, 3)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime()
      ->Repetitions(kRuns)
      ->ReportAggregatesOnly(true);
}

void PerTween(benchmark::State& state) {
  state.counters["per_tween_ns"] = benchmark::Counter(
      static_cast<double>(kTweens),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FloatTweens_Ours(benchmark::State& state) {
  OurTweens ours(kEases[state.range(0)]);
  state.SetLabel(kEaseNames[state.range(0)]);
  for (auto _ : state) {
    ours.Step();
    benchmark::DoNotOptimize(ours.values.data());
  }
  PerTween(state);
}
BENCHMARK(BM_FloatTweens_Ours)->Apply(EveryEase);

void BM_FloatTweens_Tweeny(benchmark::State& state) {
  PeerTweens peer(static_cast<int>(state.range(0)));
  state.SetLabel(kEaseNames[state.range(0)]);
  for (auto _ : state) {
    peer.Step();
    benchmark::DoNotOptimize(peer.values.data());
  }
  PerTween(state);
}
BENCHMARK(BM_FloatTweens_Tweeny)->Apply(EveryEase);

// Both in one loop, timed alternately, so the ratio compares like with like.
void BM_FloatTweens_SideBySide(benchmark::State& state) {
  OurTweens ours(kEases[state.range(0)]);
  PeerTweens peer(static_cast<int>(state.range(0)));
  state.SetLabel(kEaseNames[state.range(0)]);
  double oursSeconds = 0.0;
  double peerSeconds = 0.0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours.Step();
    auto t1 = Clock::now();
    peer.Step();
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(ours.values.data());
    benchmark::DoNotOptimize(peer.values.data());
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    peerSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["tweeny_ms"] = peerSeconds / n * 1e3;
  state.counters["ours/tweeny"] = oursSeconds / peerSeconds;
}
BENCHMARK(BM_FloatTweens_SideBySide)->Apply(EveryEase);

// A winding 200-point road, about 2 km long.
engine::Spline& MakeRoad(engine::Context& ctx) {
  auto& spline = ctx.CreateObject("road").AddComponent<engine::Spline>();
  spline.interpolation = engine::SplineType::CatmullRom;
  for (int i = 0; i < 200; ++i) {
    const float z = 10.0f * static_cast<float>(i);
    spline.Add(engine::Vector3(30.0f * std::sin(z * 0.01f) + 8.0f * std::sin(z * 0.07f),
                               2.0f * std::sin(z * 0.02f), z));
  }
  spline.Length();
  return spline;
}

void BM_NearestPoint(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  engine::Spline& road = MakeRoad(ctx);
  std::vector<engine::Vector3> queries;
  for (int i = 0; i < 1024; ++i) {
    const float p = static_cast<float>((i * 7919) % 1024) / 1024.0f;
    queries.push_back(road.EvaluatePosition(p) +
                      engine::Vector3(std::sin(static_cast<float>(i)) * 6.0f, 1.0f,
                                      std::cos(static_cast<float>(i)) * 6.0f));
  }
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(road.GetNearestPercent(queries[k]));
    k = (k + 1) & 1023u;
  }
}
BENCHMARK(BM_NearestPoint)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);

void BM_Followers(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  engine::Spline& road = MakeRoad(ctx);
  road.closed = true;
  for (int i = 0; i < 500; ++i) {
    auto& f = ctx.CreateObject("car").AddComponent<engine::SplineFollower>();
    f.positionMode = engine::FollowerPositionMode::Absolute;
    f.SetSpline(&road);
    f.SetAbsolutePosition(4.0f * static_cast<float>(i));
    f.speed = 10.0f + static_cast<float>(i % 7);
  }
  ctx.Frame(kFrame);
  for (auto _ : state) {
    ctx.Frame(kFrame);
  }
}
BENCHMARK(BM_Followers)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
