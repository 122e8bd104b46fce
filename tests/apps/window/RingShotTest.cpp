// The road-objects scene in a window: a tow ring stopped mid-fill shows its
// fill colour over the share of its circle that the fill has reached.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Graphic.h"
#include "game/testing/RoadFixture.h"
#include "tests/apps/BinaryRun.h"

namespace towline::app {
namespace {

namespace fs = std::filesystem;

// Drive off, stop by the first car: its ring fills from the lift on.
constexpr const char* kScript = R"([{"t": 0.1, "do": "down"}, {"t": 1.0, "do": "up"}])";
constexpr const char* kSeconds = "1.6";

// Where the ring's circle lies on the screen and how full it is, from the
// same run headless.
struct RingLook {
  std::vector<engine::Vector3> circle;  // viewport points, evenly round
  float fill = 0.0f;
  engine::Color colour;
};

RingLook LookAtTheRing(const fs::path& script) {
  Options options;
  options.headless = true;
  options.sceneName = "road_objects";
  options.script = script.string();
  options.seconds = std::stod(kSeconds);
  GameRun run(options);
  std::string error;
  RingLook look;
  if (!run.Prepare(false, error) || !run.Run(error)) {
    ADD_FAILURE() << error;
    return look;
  }
  engine::Context& ctx = run.context();
  const auto* fixture = ctx.FindObjectOfType<RoadFixture>();
  const engine::Camera* cam = engine::Camera::main(ctx);
  if (fixture == nullptr || !fixture->ring || cam == nullptr) {
    ADD_FAILURE() << "no stand-in truck with a ring, or no camera";
    return look;
  }
  const PlayerProgress& ring = *fixture->ring;
  const engine::Image* image = ring.progressbarModule.image.Get();
  if (image == nullptr || !ring.visual->activeInHierarchy()) {
    ADD_FAILURE() << "the ring is not shown";
    return look;
  }
  look.fill = ring.Fill();
  look.colour = image->color;
  const engine::Transform& t = image->transform();
  // Well inside the quad, whose half side is half its scale.
  const float radius = 0.3f * t.lossyScale().x;
  for (int i = 0; i < 72; ++i) {
    const float a = static_cast<float>(i) * 5.0f * 3.14159265f / 180.0f;
    const engine::Vector3 p =
        t.position() + radius * (std::cos(a) * t.right() + std::sin(a) * t.up());
    look.circle.push_back(cam->WorldToViewportPoint(p));
  }
  return look;
}

TEST(RingShotTest, ARingMidFillShowsItsColourOverTheShareItHasReached) {
  testing::BinaryRun run(TOWLINE_BINARY, "window_ring");
  run.Write("script.json", kScript);
  const RingLook look = LookAtTheRing(run.dir / "script.json");
  ASSERT_EQ(look.circle.size(), 72u);
  ASSERT_GT(look.fill, 0.2f);
  ASSERT_LT(look.fill, 0.9f);

  const fs::path shot = run.dir / "shot.png";
  ASSERT_EQ(run.Run("--scene road_objects --seconds " + std::string(kSeconds) + " --script " +
                    (run.dir / "script.json").string() + " --screenshot " + shot.string()),
            0)
      << run.Read("err.txt");
  int width = 0, height = 0, channels = 0;
  unsigned char* px = stbi_load(shot.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(px, nullptr) << stbi_failure_reason();
  int filled = 0;
  for (const engine::Vector3& p : look.circle) {
    ASSERT_GT(p.z, 0.0f);
    const int x = static_cast<int>(p.x * static_cast<float>(width));
    const int y = static_cast<int>((1.0f - p.y) * static_cast<float>(height));
    ASSERT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << x << ", " << y;
    const unsigned char* c = px + (static_cast<std::size_t>(y) * width + x) * 3;
    const bool fillColour = std::abs(c[0] - look.colour.r * 255.0f) < 40.0f &&
                            std::abs(c[1] - look.colour.g * 255.0f) < 40.0f &&
                            std::abs(c[2] - look.colour.b * 255.0f) < 40.0f;
    filled += fillColour ? 1 : 0;
  }
  stbi_image_free(px);
  // The window's frame times differ a little from the headless run's.
  EXPECT_NEAR(static_cast<float>(filled) / 72.0f, look.fill, 0.2f) << filled << " of 72";
  EXPECT_GT(filled, 6);
  EXPECT_LT(filled, 66);
}

}  // namespace
}  // namespace towline::app
