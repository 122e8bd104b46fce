// Heap allocations and time of a steady headless frame of the drive scene,
// the truck driving (a finger held down). Target: no allocation at all (the
// "allocs_per_frame" counter). The binary replaces the global operator new
// and delete to count every allocation made on any thread while frames run.
// Each repetition loads the scene afresh and runs the same 600 frames after
// a warm-up, so every repetition measures the same drive; the summary lines
// are the medians, in wall time. The game's runner (trace sampling) is not
// part of the frame measured here. BENCH_ALLOC_TRACE=1 prints a stack for
// each allocation of one frame, to find what allocates.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "apps/play/GameRun.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"

namespace {

std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_bytes{0};
std::atomic<bool> g_trace{false};
thread_local bool t_inTrace = false;

void* Allocate(std::size_t size, std::size_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(size, std::memory_order_relaxed);
  if (g_trace.load(std::memory_order_relaxed) && !t_inTrace) {
    t_inTrace = true;
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    static const char kRule[] = "---- allocation\n";
    (void)!::write(2, kRule, sizeof kRule - 1);
    ::backtrace_symbols_fd(frames, n, 2);
    t_inTrace = false;
  }
  if (size == 0) size = 1;
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (size + align - 1) / align * align)
                : std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t align) {
  return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr int kWarmUp = 120;
constexpr int kFrames = 600;

void BM_DriveFrameHeadless(benchmark::State& state) {
  const auto dataDir =
      std::filesystem::temp_directory_path() / ("towline-bench-" + std::to_string(::getpid()));
  towline::app::UseTowlineAssets();
  towline::app::Options options;
  options.headless = true;
  options.dataDir = dataDir.string();
  {
    engine::Context probe;
    probe.log().SetStderr(false);
    options.scene = probe.Get<engine::SceneManager>().SceneIndexOf("drive");
  }
  {
    towline::app::GameRun run(options);
    std::string error;
    if (!run.Prepare(false, error)) {
      state.SkipWithError(("the drive scene did not load: " + error).c_str());
      return;
    }
    engine::Context& ctx = run.context();
    ctx.log().SetStderr(false);
    ctx.Get<engine::Input>().PointerDown(0, engine::Vector2(540.0f, 960.0f));
    for (int i = 0; i < kWarmUp; ++i) run.host().RunFrame();
    if (std::getenv("BENCH_ALLOC_TRACE") != nullptr) {
      g_trace = true;
      run.host().RunFrame();
      g_trace = false;
    }
    const std::uint64_t allocations = g_allocations.load();
    const std::uint64_t bytes = g_bytes.load();
    for (auto _ : state) {
      run.host().RunFrame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(g_bytes.load() - bytes) / frames;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dataDir, ignored);
}
BENCHMARK(BM_DriveFrameHeadless)
    ->Iterations(kFrames)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
