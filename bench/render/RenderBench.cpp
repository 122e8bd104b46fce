// Frames per second in a 540 x 960 window on Mesa's software renderer
// (llvmpipe) with 500 lit boxes over a ground plane, vertical sync off.
// Target: 60 fps (the "fps" counter). Needs a display: run bench/render/run.sh,
// which starts its own X server. The collect benchmark measures the CPU side
// of a frame (gathering and sorting 500 renderers) with no display at all.
// BENCH_RENDER_SHOT=FILE saves a frame of the scene as a PNG file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/WindowHost.h"

namespace {

constexpr int kBoxes = 500;

// A field of boxes in rows down a road-like strip ahead of the camera, one
// shared mesh and a handful of shared materials, as a scene would have.
void BuildScene(engine::Context& ctx) {
  using engine::Color;
  using engine::Vector3;
  auto box = engine::Mesh::Box();
  const Color palette[] = {Color::Red(),    Color::Green(), Color::Blue(),
                           Color::Yellow(), Color::Cyan(),  Color::Grey()};
  std::vector<std::shared_ptr<engine::Material>> materials;
  for (const Color& c : palette)
    materials.push_back(std::make_shared<engine::Material>(ctx, "m", c));

  auto& ground = ctx.CreateObject("ground");
  ground.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::Mesh::Plane({40, 200}));
  ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
      std::make_shared<engine::Material>(ctx, "ground", Color(0.3f, 0.3f, 0.35f)));
  for (int i = 0; i < kBoxes; ++i) {
    auto& go = ctx.CreateObject("box");
    const int row = i / 10, column = i % 10;
    go.transform().SetPosition(Vector3(-9.0f + 2.0f * column, 0.5f, 2.0f * row - 10.0f));
    go.transform().SetEulerAngles(Vector3(0.0f, 7.0f * i, 0.0f));
    go.AddComponent<engine::MeshFilter>().SetSharedMesh(box);
    go.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
        materials[static_cast<std::size_t>(i) % materials.size()]);
  }
  auto& sun = ctx.CreateObject("sun");
  sun.transform().SetEulerAngles(Vector3(50.0f, -30.0f, 0.0f));
  sun.AddComponent<engine::Light>();
  ctx.Get<engine::RenderSystem>().SetViewSource([](int w, int h) {
    const engine::Vector3 eye(0.0f, 9.0f, -18.0f);
    return std::vector<engine::RenderView>{
        engine::RenderView::FromPose(eye, engine::math::Euler(25.0f, 0.0f, 0.0f), 60.0f,
                                     static_cast<float>(w) / static_cast<float>(h))};
  });
}

void BM_WindowFrame500Boxes(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  std::string error;
  engine::WindowSettings settings;
  settings.frameRateUnlimited = true;
  auto host = engine::WindowHost::Open(ctx, settings, error);
  if (!host) {
    state.SkipWithError(("no window (run under xvfb-run): " + error).c_str());
    return;
  }
  ctx.app().vSyncCount = 0;
  BuildScene(ctx);
  host->RunFrames(10);  // uploads and warm-up
  // BENCH_RENDER_SHOT=file.png saves the measured scene, to see what it was.
  if (const char* shot = std::getenv("BENCH_RENDER_SHOT")) {
    ctx.Get<engine::RenderSystem>().CaptureScreenshot(shot);
    host->RunFrame();
  }
  for (auto _ : state) {
    host->RunFrame();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = ctx.Get<engine::RenderSystem>().drawCount();
  state.SetLabel(host->rendererName());
  ctx.DestroyAllImmediate();
}
BENCHMARK(BM_WindowFrame500Boxes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// What the Draw step does before any GL call, headless: gather and sort.
void BM_Collect500Boxes(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  BuildScene(ctx);
  auto& render = ctx.Get<engine::RenderSystem>();
  const auto view = render.Views().front();
  std::vector<engine::DrawItem> opaque, transparent;
  for (auto _ : state) {
    render.Collect(view, opaque, transparent);
    benchmark::DoNotOptimize(opaque.data());
  }
  ctx.DestroyAllImmediate();
}
BENCHMARK(BM_Collect500Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
