// The towline binary on an X server of its own (see CMakeLists.txt): the
// drive scene saved with --screenshot, read back, and checked where the
// scene's own camera puts the truck, the road, the grass and the sky.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "engine/camera/Camera.h"
#include "engine/data/SceneManager.h"
#include "engine/render/MeshRenderer.h"
#include "tests/apps/BinaryRun.h"

namespace towline::app {
namespace {

namespace fs = std::filesystem;

enum class Surface { Sky, Road, Grass, Truck };

const char* Name(Surface s) {
  switch (s) {
    case Surface::Sky:
      return "sky";
    case Surface::Road:
      return "road";
    case Surface::Grass:
      return "grass";
    case Surface::Truck:
      return "truck";
  }
  return "?";
}

// A spot to check: viewport point (0..1 from the bottom left) and what
// should be seen there.
struct Spot {
  std::string what;
  engine::Vector3 viewport;
  Surface expected;
};

// Where the drive scene's camera puts things and what colour they are,
// from the scene itself after a few headless frames (the truck stands
// still and the follow camera has settled on it).
struct SceneLook {
  std::vector<Spot> spots;
  // Viewport points along the centre line, past the truck to far ahead.
  std::vector<engine::Vector3> centreLine;
  engine::Color palette[4];
};

engine::Color SharedColor(engine::Context& ctx, const char* object) {
  engine::GameObject* go = ctx.FindObject(object);
  if (go == nullptr) return {};
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  return renderer != nullptr && renderer->sharedMaterial() ? renderer->sharedMaterial()->color
                                                           : engine::Color{};
}

SceneLook LookAtDriveScene() {
  Options options;
  options.headless = true;
  options.frames = 5;
  engine::Context probe;
  probe.log().SetStderr(false);
  options.scene = probe.Get<engine::SceneManager>().SceneIndexOf("drive");
  GameRun run(options);
  std::string error;
  SceneLook look;
  if (!run.Prepare(false, error) || !run.Run(error)) {
    ADD_FAILURE() << error;
    return look;
  }
  engine::Context& ctx = run.context();
  const engine::Camera* cam = engine::Camera::main(ctx);
  engine::GameObject* cab = ctx.FindObject("Cab");
  if (cam == nullptr || cab == nullptr) {
    ADD_FAILURE() << "the drive scene has no main camera or no truck cab";
    return look;
  }
  look.palette[static_cast<int>(Surface::Sky)] = cam->backgroundColor;
  look.palette[static_cast<int>(Surface::Road)] = SharedColor(ctx, "Road");
  look.palette[static_cast<int>(Surface::Grass)] = SharedColor(ctx, "Grass");
  look.palette[static_cast<int>(Surface::Truck)] = SharedColor(ctx, "Cab");
  const engine::Vector3 truck = ctx.FindObject("Truck")->transform().position();
  auto at = [&](float x, float z) {
    return cam->WorldToViewportPoint(truck + engine::Vector3(x, 0.0f, z));
  };
  // Beside the centre line and clear of the roadside boxes (which stand
  // 6 m or more from it, so nothing stands between the camera and x = 5).
  look.spots = {
      // The cab's roof, right of the beacon (the boom runs up its middle).
      {"the cab",
       cam->WorldToViewportPoint(cab->transform().position() + engine::Vector3(0.6f, 0.8f, 0.2f)),
       Surface::Truck},
      {"the road ahead, right", at(2.0f, 14.0f), Surface::Road},
      {"the road far ahead, left", at(-1.8f, 35.0f), Surface::Road},
      // Where the road behind the start meets the road's own start.
      {"the road's start, left", at(-2.5f, 0.0f), Surface::Road},
      {"the road behind the start, right", at(2.5f, -3.0f), Surface::Road},
      {"the grass on the right", at(5.0f, 6.0f), Surface::Grass},
      {"the grass on the left", at(-5.0f, 10.0f), Surface::Grass},
      {"the sky", {0.5f, 0.97f, 1.0f}, Surface::Sky},
  };
  for (float z = 14.0f; z <= 120.0f; z += 0.5f) look.centreLine.push_back(at(0.0f, z));
  return look;
}

// Colour proportions: lighting scales a surface's colour, so the nearest
// proportions name the surface whatever the light did.
engine::Vector3 Proportions(float r, float g, float b) {
  const float sum = std::max(r + g + b, 1e-4f);
  return {r / sum, g / sum, b / sum};
}

Surface Classify(const SceneLook& look, const unsigned char* px) {
  const engine::Vector3 seen = Proportions(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f);
  Surface best = Surface::Sky;
  float bestGap = std::numeric_limits<float>::max();
  for (Surface s : {Surface::Sky, Surface::Road, Surface::Grass, Surface::Truck}) {
    const engine::Color& c = look.palette[static_cast<int>(s)];
    const engine::Vector3 gap = seen - Proportions(c.r, c.g, c.b);
    const float d = gap.x * gap.x + gap.y * gap.y + gap.z * gap.z;
    if (d < bestGap) {
      bestGap = d;
      best = s;
    }
  }
  return best;
}

struct Png {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

bool LoadPng(const fs::path& path, Png& out) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &out.width, &out.height, &channels, 3);
  if (data == nullptr) return false;
  out.rgb.assign(data, data + static_cast<std::size_t>(out.width) * out.height * 3);
  stbi_image_free(data);
  return true;
}

// The truck's position along the road in a trace's last truck sample.
double DrivenDistance(const std::string& trace) {
  std::istringstream in(trace);
  std::string line;
  double pos = 0.0;
  while (std::getline(in, line)) {
    const auto record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object() && record.value("ev", "") == "truck") pos = record.value("pos", 0.0);
  }
  return pos;
}

struct ShotCase {
  std::string name;
  std::string args;    // besides --screenshot
  std::string script;  // an input script, or none
  double minDistance;  // metres the truck has driven by the end, at least
};

class ScreenshotTest : public ::testing::TestWithParam<ShotCase>, protected testing::BinaryRun {
 protected:
  using BinaryRun::Run;
  static void SetUpTestSuite() { look_ = new SceneLook(LookAtDriveScene()); }
  static void TearDownTestSuite() {
    delete look_;
    look_ = nullptr;
  }

  ScreenshotTest() : BinaryRun(TOWLINE_BINARY, std::string("window_") + GetParam().name) {}

  static SceneLook* look_;
};

SceneLook* ScreenshotTest::look_ = nullptr;

TEST_P(ScreenshotTest, TheFrameShowsTheTruckOnTheRoadWhereTheCameraPutsThem) {
  ASSERT_NE(look_, nullptr);
  ASSERT_FALSE(look_->spots.empty());
  const ShotCase& c = GetParam();
  std::string args = c.args + " --trace " + (dir / "trace.jsonl").string();
  if (!c.script.empty()) {
    std::ofstream(dir / "script.json") << c.script;
    args += " --script " + (dir / "script.json").string();
  }
  const fs::path shot = dir / "shot.png";
  ASSERT_EQ(Run("--scene drive " + args + " --screenshot " + shot.string()), 0) << Read("err.txt");
  EXPECT_NE(Read("trace.jsonl").find("\"headless\":false"), std::string::npos)
      << "the run did not open a window";
  EXPECT_GE(DrivenDistance(Read("trace.jsonl")), c.minDistance);

  Png png;
  ASSERT_TRUE(LoadPng(shot, png)) << stbi_failure_reason();
  EXPECT_EQ(png.width, 540);
  EXPECT_EQ(png.height, 960);

  // Not blank: many colours, not one clear colour.
  std::set<unsigned> colours;
  for (std::size_t i = 0; i + 2 < png.rgb.size(); i += 3 * 97) {
    colours.insert(png.rgb[i] << 16 | png.rgb[i + 1] << 8 | png.rgb[i + 2]);
  }
  EXPECT_GT(colours.size(), 8u);

  for (const Spot& spot : look_->spots) {
    SCOPED_TRACE(spot.what);
    ASSERT_GT(spot.viewport.z, 0.0f) << "behind the camera";
    ASSERT_GE(spot.viewport.x, 0.0f);
    ASSERT_LT(spot.viewport.x, 1.0f);
    ASSERT_GE(spot.viewport.y, 0.0f);
    ASSERT_LT(spot.viewport.y, 1.0f);
    const int x = static_cast<int>(spot.viewport.x * static_cast<float>(png.width));
    const int y = static_cast<int>((1.0f - spot.viewport.y) * static_cast<float>(png.height));
    const unsigned char* px = png.At(x, y);
    EXPECT_STREQ(Name(Classify(*look_, px)), Name(spot.expected))
        << "pixel (" << x << ", " << y << ") is " << int(px[0]) << ", " << int(px[1]) << ", "
        << int(px[2]);
  }
}

// The painted centre line lies on the road: drawn over it, it shows
// unbroken all the way (coplanar, it fought the road for pixels).
TEST(CentreLineTest, TheCentreLineIsUnbrokenFromTheTruckToFarAhead) {
  const SceneLook look = LookAtDriveScene();
  ASSERT_FALSE(look.centreLine.empty());
  testing::BinaryRun run(TOWLINE_BINARY, "window_line");
  const fs::path shot = run.dir / "shot.png";
  ASSERT_EQ(run.Run("--scene drive --frames 5 --screenshot " + shot.string()), 0)
      << run.Read("err.txt");
  Png png;
  ASSERT_TRUE(LoadPng(shot, png)) << stbi_failure_reason();
  int broken = 0;
  for (const engine::Vector3& p : look.centreLine) {
    const int x = static_cast<int>(p.x * static_cast<float>(png.width));
    const int y = static_cast<int>((1.0f - p.y) * static_cast<float>(png.height));
    bool painted = false;
    for (int dx = -3; dx <= 3 && !painted; ++dx) {
      const unsigned char* px = png.At(std::clamp(x + dx, 0, png.width - 1), y);
      painted = std::min({px[0], px[1], px[2]}) > 180;
    }
    if (!painted) ++broken;
  }
  EXPECT_EQ(broken, 0) << "of " << look.centreLine.size() << " points along the line";
}

INSTANTIATE_TEST_SUITE_P(Drive, ScreenshotTest,
                         ::testing::Values(ShotCase{"standing", "--frames 5", "", 0.0},
                                           // Held for a second and a half: the truck is metres down
                                           // the road and the camera has followed it.
                                           ShotCase{"driving", "--seconds 1.5",
                                                    R"([{"t": 0.1, "do": "down"}])", 5.0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace towline::app

namespace towline::app {
namespace {

// A window run says once, at its start, how to play.
TEST(WindowRunTest, PrintsTheControlsOnceAndNoHeadlessLine) {
  testing::BinaryRun run(TOWLINE_BINARY, "window_controls");
  ASSERT_EQ(run.Run("--frames 3"), 0) << run.Read("err.txt");
  EXPECT_EQ(run.Read("out.txt"), ControlsText() + "\n");
  EXPECT_EQ(run.Read("err.txt").find("no display"), std::string::npos) << run.Read("err.txt");
}

// A capture that cannot be written fails the run, with the reason last.
TEST(ScreenshotFailureTest, AnUnwritablePathEndsTheRunWithItsReason) {
  const fs::path dir =
      fs::temp_directory_path() / ("towline_window_bad_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path err = dir / "err.txt";
  const std::string cmd = std::string(TOWLINE_BINARY) + " --frames 2 --screenshot " +
                          (dir / "no" / "such" / "shot.png").string() + " >/dev/null 2>" +
                          err.string();
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  std::ifstream in(err);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  EXPECT_EQ(last.rfind("towline: could not save the screenshot", 0), 0u) << last;
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

class ScreenshotFileTest : public ::testing::Test, protected testing::BinaryRun {
 protected:
  using BinaryRun::Run;
  ScreenshotFileTest()
      : BinaryRun(TOWLINE_BINARY,
                  std::string("window_file_") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  int FilesIn() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "shots")) ++n;
    return n;
  }
};

TEST_F(ScreenshotFileTest, AnExistingFileIsReplacedWhole) {
  fs::create_directories(dir / "shots");
  const fs::path shot = dir / "shots" / "shot.png";
  std::ofstream(shot) << "old";
  ASSERT_EQ(Run("--frames 2 --screenshot " + shot.string()), 0) << Read("err.txt");
  Png png;
  EXPECT_TRUE(LoadPng(shot, png)) << stbi_failure_reason();
  EXPECT_EQ(FilesIn(), 1) << "no temporary is left beside it";
}

// A file size limit stands in for a full disk (root ignores permissions but
// not this): the write fails, the run says so and the old file stays.
TEST_F(ScreenshotFileTest, AFailedWriteKeepsTheOldFileAndFailsTheRun) {
  fs::create_directories(dir / "shots");
  const fs::path shot = dir / "shots" / "shot.png";
  std::ofstream(shot) << "old";
  const std::string binary = TOWLINE_BINARY;
  const std::string cmd = "sh -c \"trap '' XFSZ; ulimit -f 16; exec " + binary +
                          " --frames 2 --screenshot " + shot.string() + "\" >" +
                          (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_EQ(LastErrorLine().rfind("towline: could not save the screenshot", 0), 0u)
      << LastErrorLine();
  EXPECT_NE(LastErrorLine().find("File too large"), std::string::npos) << LastErrorLine();
  EXPECT_EQ(Read("shots/shot.png"), "old");
  EXPECT_EQ(FilesIn(), 1) << "the temporary is removed";
}

}  // namespace
}  // namespace towline::app
