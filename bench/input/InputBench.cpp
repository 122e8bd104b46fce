// The cost of a backlog of input: 20,000 taps of one finger queued at once
// (a dense script handed over in one frame) take one phase a frame, so
// draining them runs 40,000 frames. Each frame should cost what it applies,
// not the length of the queue behind it. Target: the whole drain under 50 ms
// (a rescan of the queue every frame took seconds). The time column reads
// per drain.
#include <benchmark/benchmark.h>

#include "engine/core/Host.h"
#include "engine/input/Input.h"

namespace {

void BM_DrainTapBacklog(benchmark::State& state) {
  const auto taps = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::Context ctx;
    ctx.log().SetStderr(false);
    engine::HeadlessHost host(ctx);
    auto& input = ctx.Get<engine::Input>();
    int applied = 0;
    input.OnTouch.Add([&applied](const engine::Touch&) { ++applied; });
    for (int i = 0; i < taps; ++i) {
      input.PointerDown(0, engine::Vector2(540.0f, 960.0f));
      input.PointerUp(0, engine::Vector2(540.0f, 960.0f));
    }
    state.ResumeTiming();
    while (input.pendingCount() > 0) host.RunFrame();
    benchmark::DoNotOptimize(applied);
  }
  state.counters["frames_per_drain"] = 2.0 * static_cast<double>(taps);
}
BENCHMARK(BM_DrainTapBacklog)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
