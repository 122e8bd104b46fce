// The renderer on its own: 500 lit boxes (one shared mesh, six shared
// materials) over a ground plane, one directional light, one view.
//
// - BM_WindowFrame500Boxes: frames per wall-clock second ("fps") in windows
//   of 540 x 960 and 1080 x 1920 on Mesa's software renderer (llvmpipe),
//   vertical sync off, no cap, 300 frames a repetition; "draws" counts the
//   draw items of a frame, "calls" the GL draw calls they took.
//   Needs a display: run bench/render/run.sh, which starts its own X server.
// - BM_Collect500Boxes: the CPU side of a view, headless: gathering, culling
//   and sorting the 500 renderers into draw items. Target: 100 us.
// - BM_DrawStep500Boxes: the whole Draw step of a frame on the CPU side
//   (views, lighting, collect, the canvas's items), with back ends that
//   draw nothing, so what the engine does per frame beyond the GL calls
//   shows.
// Figures are medians of 5 repetitions; "cpu_ms" is the process's CPU time
// per frame, every thread included, and "load" the machine's load average
// while a benchmark ran.
//
// Its peer, bench_drive_scene, draws the game's drive scene with the same
// 500 boxes added, through the game's own run: interface, game code and
// physics included. BENCH_RENDER_SHOT=FILE saves a frame of the window
// scene as a PNG file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/render/Measure.h"
#include "engine/Engine.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/window/WindowHost.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kFrames = 300;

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
  settings.width = static_cast<int>(state.range(0));
  settings.height = static_cast<int>(state.range(1));
  settings.frameRateUnlimited = true;
  auto host = engine::WindowHost::Open(ctx, settings, error);
  if (!host) {
    state.SkipWithError(("no window (run bench/render/run.sh): " + error).c_str());
    return;
  }
  ctx.app().vSyncCount = 0;
  BuildScene(ctx);
  host->RunFrames(10);  // uploads and warm-up
  if (host->drawableWidth() != settings.width || host->drawableHeight() != settings.height) {
    state.SkipWithError("the window did not take the size asked for (a screen too small?)");
    return;
  }
  if (const char* shot = std::getenv("BENCH_RENDER_SHOT")) {
    ctx.Get<engine::RenderSystem>().CaptureScreenshot(shot);
    host->RunFrame();
  }
  const bench::WallClock clock;
  for (auto _ : state) {
    host->RunFrame();
  }
  bench::ReportFrameRate(state, clock);
  state.counters["draws"] = ctx.Get<engine::RenderSystem>().drawCount();
  state.counters["calls"] = host->drawCalls();
  state.SetLabel(host->rendererName());
  ctx.DestroyAllImmediate();
}
BENCHMARK(BM_WindowFrame500Boxes)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(kFrames)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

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
  state.counters["items"] = static_cast<double>(opaque.size() + transparent.size());
  state.counters["load"] = bench::LoadAverage();
  ctx.DestroyAllImmediate();
}
BENCHMARK(BM_Collect500Boxes)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Back ends that take what they are given and draw nothing.
class NullBackend final : public engine::RenderBackend {
 public:
  int width() const override { return 1080; }
  int height() const override { return 1920; }
  void DrawView(const engine::RenderView&, std::span<const engine::DrawItem> opaque,
                std::span<const engine::DrawItem> transparent, const engine::Lighting&) override {
    items += opaque.size() + transparent.size();
  }
  bool ReadPixels(engine::Bitmap&) override { return false; }
  std::size_t items = 0;
};

class NullCanvasBackend final : public engine::CanvasBackend {
 public:
  void DrawCanvas(std::span<const engine::CanvasItem> drawn) override { items += drawn.size(); }
  std::size_t items = 0;
};

// A bar of ten images along the top of a screen canvas, as a game's
// interface would have.
void BuildInterface(engine::Context& ctx) {
  auto& canvas = ctx.CreateObject("canvas");
  canvas.AddComponent<engine::RectTransform>();
  canvas.AddComponent<engine::Canvas>();
  for (int i = 0; i < 10; ++i) {
    auto& go = ctx.CreateObject("icon", &canvas.transform());
    auto& rect = go.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = engine::Vector2(0.1f * static_cast<float>(i) + 0.05f, 0.95f);
    go.AddComponent<engine::Image>().color = engine::Color::Yellow();
  }
}

void BM_DrawStep500Boxes(benchmark::State& state) {
  engine::Context ctx;
  ctx.log().SetStderr(false);
  BuildScene(ctx);
  BuildInterface(ctx);
  NullBackend scene;
  NullCanvasBackend canvas;
  ctx.Get<engine::RenderSystem>().AttachBackend(&scene);
  ctx.Get<engine::CanvasRenderer>().AttachBackend(&canvas);
  ctx.Frame(1.0 / 60.0);
  for (auto _ : state) {
    ctx.Frame(1.0 / 60.0);
  }
  state.counters["items"] =
      static_cast<double>(scene.items + canvas.items) / static_cast<double>(state.iterations() + 1);
  state.counters["load"] = bench::LoadAverage();
  ctx.Get<engine::RenderSystem>().AttachBackend(nullptr);
  ctx.Get<engine::CanvasRenderer>().AttachBackend(nullptr);
  ctx.DestroyAllImmediate();
}
BENCHMARK(BM_DrawStep500Boxes)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
