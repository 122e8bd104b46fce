// The cost of a frame with many behaviours, and of raising an event with many
// subscribers. Targets: a frame with 10,000 trivially updating behaviours under
// 1 ms (components without updates cost nothing); a raise to 1,000 subscribers
// under 20 µs. The time column reads per frame and per raise.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

class Ticker : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
  void Update() override { ++ticks; }
  int ticks = 0;
};

class Inert : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;
};

template <class T>
void FrameWith(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    ctx.CreateObject("b").AddComponent<T>();
  }
  ctx.Frame(1.0 / 60.0);  // run the Starts once
  for (auto _ : state) {
    ctx.Frame(1.0 / 60.0);
  }
}

void BM_FrameUpdatingBehaviours(benchmark::State& state) { FrameWith<Ticker>(state); }
void BM_FrameInertBehaviours(benchmark::State& state) { FrameWith<Inert>(state); }

void BM_RaiseEvent(benchmark::State& state) {
  engine::Context ctx;
  engine::Event<int> ev;
  int sum = 0;
  const auto count = static_cast<int>(state.range(0));
  auto& owner = ctx.CreateObject("owner").AddComponent<Inert>();
  for (int i = 0; i < count; ++i) {
    ev.Add(owner, [&sum](int v) { sum += v; });
  }
  for (auto _ : state) {
    ev.Invoke(1);
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_FrameUpdatingBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameInertBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaiseEvent)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
