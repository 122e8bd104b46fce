// Frames per second of the drive scene in a 540 x 960 window on Mesa's
// software renderer, with 500 extra boxes beside the road, vertical sync off
// and no frame-rate cap, the truck driving (a finger held down) so the
// follow camera moves. Target: 60 fps (the "fps" counter). The scene is
// loaded through the game's own run (apps/play), interface layer included.
// Needs a display: run bench/render/drive.sh, which starts its own X server.
// BENCH_DRIVE_SHOT=FILE saves a frame of the measured scene as a PNG file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "engine/core/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/WindowHost.h"

namespace {

constexpr int kBoxes = 500;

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
  ctx.Get<engine::Input>().PointerDown(0, engine::Vector2(270.0f, 480.0f));
  host.RunFrames(10);  // uploads and warm-up
  if (const char* shot = std::getenv("BENCH_DRIVE_SHOT")) {
    ctx.Get<engine::RenderSystem>().CaptureScreenshot(shot);
    host.RunFrame();
  }
  for (auto _ : state) {
    host.RunFrame();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = ctx.Get<engine::RenderSystem>().drawCount();
  state.counters["width"] = host.drawableWidth();
  state.counters["height"] = host.drawableHeight();
  state.SetLabel(host.rendererName());
}
BENCHMARK(BM_DriveScene500Boxes)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
