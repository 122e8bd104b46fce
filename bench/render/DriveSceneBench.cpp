// Frames per second of the drive scene with 500 extra boxes beside the
// road, in a window of 540 x 960 and of 1080 x 1920 pixels on Mesa's
// software renderer (llvmpipe), vertical sync off and no frame-rate cap.
// Target: 60 fps at 1080 x 1920 (the "fps" counter, frames per wall-clock
// second). "cpu_ms" is the CPU time of the whole process per frame, the
// renderer's threads included: the work a frame takes, which a loaded
// machine stretches less than the frame rate; "draws" counts the draw items
// of a frame and "calls" the GL draw calls they took; "load" is the
// machine's load average while it ran.
//
// A fixed workload: every repetition starts a fresh run of the game (the
// truck at its start, a finger held down so it drives and the follow camera
// moves), warms up for 10 frames, then times 300 frames that each step
// 1/60 s of game time, whatever the real time, so each repetition draws the
// same frames. Figures are the medians of 5 repetitions. The scene is
// loaded through the game's own run (apps/play), interface layer included.
//
// Its peer, bench_render, draws a plain field of 500 boxes with no game: no
// interface, no game code, no physics, so the difference between the two is
// what the game adds to a frame.
//
// Needs a display: run bench/render/drive.sh, which starts its own X server.
// BENCH_DRIVE_SHOT=FILE saves a frame of the measured scene as a PNG file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "bench/render/Measure.h"
#include "engine/core/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/WindowHost.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kWarmUpFrames = 10;
constexpr int kFrames = 300;

// Two rows of boxes on each side of the road, 2 m apart along it, one
// shared mesh and a few shared materials, as scene data would give.
void AddBoxes(engine::Context& ctx) {
  using engine::Color;
  using engine::Vector3;
  auto box = engine::Mesh::Box();
  const Color palette[] = {Color(0.61f, 0.42f, 0.24f), Color(0.25f, 0.44f, 0.71f),
                           Color(0.78f, 0.27f, 0.18f), Color(0.5f, 0.5f, 0.5f)};
  std::vector<std::shared_ptr<engine::Material>> materials;
  for (const Color& c : palette)
    materials.push_back(std::make_shared<engine::Material>(ctx, "bench box", c));
  const float columns[] = {-11.0f, -6.0f, 6.0f, 11.0f};
  for (int i = 0; i < kBoxes; ++i) {
    auto& go = ctx.CreateObject("Bench Box");
    const float x = columns[i % 4];
    const float z = 2.0f * static_cast<float>(i / 4) - 10.0f;
    go.transform().SetPosition(Vector3(x, 0.5f, z));
    go.transform().SetEulerAngles(Vector3(0.0f, 13.0f * static_cast<float>(i), 0.0f));
    go.AddComponent<engine::MeshFilter>().SetSharedMesh(box);
    go.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
        materials[static_cast<std::size_t>(i) % materials.size()]);
  }
}

void BM_DriveScene500Boxes(benchmark::State& state) {
  towline::app::UseTowlineAssets();
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  towline::app::Options options;
  options.fpsUnlimited = true;
  {
    engine::Context probe;
    probe.log().SetStderr(false);
    options.scene = probe.Get<engine::SceneManager>().SceneIndexOf("drive");
  }
  towline::app::GameRun run(options);
  std::string error;
  if (!run.Prepare(engine::DisplayAvailable(), error) || run.IsHeadless()) {
    state.SkipWithError(("no window (run bench/render/drive.sh): " + error).c_str());
    return;
  }
  engine::Context& ctx = run.context();
  ctx.log().SetStderr(false);
  ctx.app().vSyncCount = 0;
  AddBoxes(ctx);
  auto& host = static_cast<engine::WindowHost&>(run.host());
  SDL_SetWindowSize(host.window(), width, height);
  host.SetFixedFrameTime(1.0 / 60.0);
  ctx.Get<engine::Input>().PointerDown(
      0, engine::Vector2(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f));
  host.RunFrames(kWarmUpFrames);  // uploads and warm-up
  if (host.drawableWidth() != width || host.drawableHeight() != height) {
    state.SkipWithError("the window did not take the size asked for (a screen too small?)");
    return;
  }
  if (const char* shot = std::getenv("BENCH_DRIVE_SHOT")) {
    ctx.Get<engine::RenderSystem>().CaptureScreenshot(shot);
  }
  const bench::WallClock clock;
  for (auto _ : state) {
    host.RunFrame();
  }
  bench::ReportFrameRate(state, clock);
  state.counters["draws"] = ctx.Get<engine::RenderSystem>().drawCount();
  state.counters["calls"] = host.drawCalls();
  state.SetLabel(host.rendererName());
}
BENCHMARK(BM_DriveScene500Boxes)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(kFrames)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
