// The core's costs: frames with many behaviours, raising and subscribing to
// events, destroying objects, removing frame hooks and reading world poses.
// Targets: a frame with 10,000 trivially updating behaviours within 25 µs
// (components without updates cost nothing); a raise to 1,000 subscribers
// within 20 µs; 100,000 subscriptions within 10 ms and 100,000 root objects
// destroyed within 30 ms, both growing linearly from 1,000 (the size
// argument). No peer library runs here: an engine's scene graph is measured
// against its own growth. Each case runs five times; the summary lines are
// the medians. Times are per frame, per raise or per batch of the size given.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// N owned subscriptions to one event, as a level full of listeners makes.
void BM_EventAdd(benchmark::State& state) {
  engine::Context ctx;
  auto& owner = ctx.CreateObject("owner").AddComponent<Inert>();
  const auto count = state.range(0);
  int sum = 0;
  for (auto _ : state) {
    auto ev = std::make_unique<engine::Event<int>>();
    for (std::int64_t i = 0; i < count; ++i) {
      ev->Add(owner, [&sum](int v) { sum += v; });
    }
    state.PauseTiming();
    ev.reset();
    state.ResumeTiming();
  }
}

// A raise to N subscribers in which one handler subscribes and drops a
// one-shot handler (the list changes while it is walked).
void BM_EventRaiseWithChange(benchmark::State& state) {
  engine::Context ctx;
  auto& owner = ctx.CreateObject("owner").AddComponent<Inert>();
  engine::Event<int> ev;
  int sum = 0;
  ev.Add(owner, [&](int) {
    const auto id = ev.Add(owner, [&sum](int v) { sum += v; });
    ev.Remove(id);
  });
  for (std::int64_t i = 1; i < state.range(0); ++i) {
    ev.Add(owner, [&sum](int v) { sum += v; });
  }
  for (auto _ : state) {
    ev.Invoke(1);
    benchmark::DoNotOptimize(sum);
  }
}

// Destroy on N root objects in creation order, then the frame that frees them.
void BM_DestroyRoots(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  const auto count = state.range(0);
  std::vector<engine::GameObject*> objects;
  for (auto _ : state) {
    state.PauseTiming();
    objects.clear();
    for (std::int64_t i = 0; i < count; ++i) objects.push_back(&ctx.CreateObject("o"));
    state.ResumeTiming();
    for (engine::GameObject* o : objects) ctx.Destroy(*o);
    ctx.Frame(1.0 / 60.0);
  }
}

// The same for N children of one parent.
void BM_DestroyChildren(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  auto& parent = ctx.CreateObject("parent");
  const auto count = state.range(0);
  std::vector<engine::GameObject*> objects;
  for (auto _ : state) {
    state.PauseTiming();
    objects.clear();
    for (std::int64_t i = 0; i < count; ++i) {
      objects.push_back(&ctx.CreateObject("c", &parent.transform()));
    }
    state.ResumeTiming();
    for (engine::GameObject* o : objects) ctx.Destroy(*o);
    ctx.Frame(1.0 / 60.0);
  }
}

// N frame hooks removed in the order they were added (one per joint, say).
void BM_RemoveHooks(benchmark::State& state) {
  engine::Context ctx;
  const auto count = state.range(0);
  std::vector<int> ids;
  int calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ids.clear();
    for (std::int64_t i = 0; i < count; ++i) {
      ids.push_back(ctx.AddHook(engine::Phase::Animation, [&calls] { ++calls; }));
    }
    state.ResumeTiming();
    for (int id : ids) ctx.RemoveHook(id);
  }
}

// World poses of 1,000 leaves at the bottom of 8-deep chains, read once per
// frame while the roots move (a renderer's or a camera's reads).
void BM_WorldReads(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  std::vector<engine::Transform*> roots;
  std::vector<engine::Transform*> leaves;
  for (int i = 0; i < 1000; ++i) {
    engine::Transform* t = &ctx.CreateObject("r").transform();
    roots.push_back(t);
    for (int d = 0; d < 7; ++d) {
      t = &ctx.CreateObject("c", t).transform();
      t->SetLocalPosition(engine::Vector3(0.0f, 1.0f, 0.5f));
      t->SetLocalEulerAngles(engine::Vector3(0.0f, 10.0f, 0.0f));
    }
    leaves.push_back(t);
  }
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.01f;
    for (engine::Transform* r : roots) r->SetLocalPosition(engine::Vector3(x, 0.0f, 0.0f));
    for (engine::Transform* l : leaves) {
      benchmark::DoNotOptimize(l->localToWorldMatrix());
      benchmark::DoNotOptimize(l->position());
      benchmark::DoNotOptimize(l->rotation());
    }
  }
}

constexpr int kRuns = 5;

// Five runs, medians in the summary.
void Medians(benchmark::internal::Benchmark* b) {
  b->Repetitions(kRuns)->ReportAggregatesOnly(true);
}
// The same at 1,000, 10,000 and 100,000.
void Growth(benchmark::internal::Benchmark* b) {
  Medians(b->RangeMultiplier(10)->Range(1000, 100000));
}

}  // namespace

BENCHMARK(BM_FrameUpdatingBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(Medians);
BENCHMARK(BM_FrameInertBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond)->Apply(Medians);
BENCHMARK(BM_RaiseEvent)->Arg(1000)->Unit(benchmark::kMicrosecond)->Apply(Medians);
BENCHMARK(BM_EventAdd)->Unit(benchmark::kMillisecond)->Apply(Growth);
BENCHMARK(BM_EventRaiseWithChange)->Unit(benchmark::kMicrosecond)->Apply(Growth);
BENCHMARK(BM_DestroyRoots)->Unit(benchmark::kMillisecond)->Apply(Growth);
BENCHMARK(BM_DestroyChildren)->Unit(benchmark::kMillisecond)->Apply(Growth);
BENCHMARK(BM_RemoveHooks)->Unit(benchmark::kMillisecond)->Apply(Growth);
BENCHMARK(BM_WorldReads)->Unit(benchmark::kMicrosecond)->Apply(Medians);
BENCHMARK_MAIN();
