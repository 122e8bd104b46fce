// The game scene in a window: a frame of the tutorial in play shows the
// truck on its road and the money counter over them.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "engine/camera/Camera.h"
#include "engine/input/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/interface/GameplayScreen.h"
#include "tests/apps/BinaryRun.h"

namespace towline::app {
namespace {

namespace fs = std::filesystem;

// Start the tutorial, drive a little and stand: the follow camera settles.
constexpr const char* kScript =
    R"([{"t": 0.5, "do": "tap"}, {"t": 1.0, "do": "down"}, {"t": 3.0, "do": "up"}])";
// Both the headless look and the windowed run stop at this time, so the positions read in the
// first fit the picture taken in the second. The last input comes at 3.0 s, which leaves 1.5 s to
// settle.
constexpr double kSeconds = 4.5;

// Holds copies only, with no pointers into the scene, because the run it is read from ends before
// the screenshot is taken.
struct Look {
  engine::Vector3 truck;  // viewport points, 0..1 from the bottom left
  engine::Vector3 road;
  engine::Color roadColour;
  engine::Color grassColour;
  engine::Color skyColour;
  std::vector<engine::Color> truckColours;
  engine::Rect counter;  // share of the screen, y down
  engine::Color counterColour;
};

// A missing object or renderer gives a default colour and no test failure.
engine::Color RendererColour(engine::Context& ctx, const char* object) {
  engine::GameObject* go = ctx.FindObject(object);
  auto* renderer = go != nullptr ? go->GetComponent<engine::MeshRenderer>() : nullptr;
  return renderer != nullptr ? renderer->color() : engine::Color{};
}

// Plays the script in this process without a window and notes where things should appear and in
// which colours. Failures use ADD_FAILURE, since the ASSERT macros need a void function; the early
// returns leave truckColours empty, which the test checks before going on.
Look LookAtTheGame(const fs::path& script) {
  Options options;
  options.headless = true;
  options.sceneName = "game";
  options.script = script.string();
  options.seconds = kSeconds;
  options.dataDir = (script.parent_path() / "look").string();
  GameRun run(options);
  std::string error;
  Look look;
  if (!run.Prepare(false, error) || !run.Run(error)) {
    ADD_FAILURE() << error;
    return look;
  }
  engine::Context& ctx = run.context();
  const engine::Camera* cam = engine::Camera::main(ctx);
  engine::GameObject* truck = ctx.FindObject("Truck");
  if (cam == nullptr || truck == nullptr) {
    ADD_FAILURE() << "the game scene has no main camera or no truck";
    return look;
  }
  const engine::Transform& t = truck->transform();
  look.truck = cam->WorldToViewportPoint(t.position() + engine::Vector3(0.0f, 1.2f, 0.0f));
  // 14 ahead of the truck and 1.5 to its right, so the sample falls clear of the truck itself.
  look.road = cam->WorldToViewportPoint(t.position() + t.forward() * 14.0f + t.right() * 1.5f);
  look.roadColour = RendererColour(ctx, "Road");
  look.grassColour = RendererColour(ctx, "Grass");
  look.skyColour = cam->backgroundColor;
  for (auto* renderer : truck->GetComponentsInChildren<engine::MeshRenderer>()) {
    look.truckColours.push_back(renderer->color());
  }
  // Counters without a text or with a hidden one are skipped; if several are shown, the last one
  // visited is kept.
  for (auto* counter : ctx.FindObjectsOfType<GameplayMoneyCounter>()) {
    const engine::Text* text = counter->_text.Get();
    if (text == nullptr || !text->gameObject().activeInHierarchy()) continue;
    const auto* rect = text->gameObject().GetComponent<engine::RectTransform>();
    const engine::Rect r = rect->ScreenRect();
    const float w = static_cast<float>(ctx.Get<engine::Screen>().width());
    const float h = static_cast<float>(ctx.Get<engine::Screen>().height());
    // Dividing by the screen size lets the rectangle be applied to an image of another resolution.
    look.counter = engine::Rect(r.x / w, r.y / h, r.width / w, r.height / h);
    look.counterColour = text->color;
  }
  return look;
}

// Colour proportions: lighting scales a surface's colour, so the nearest
// proportions name the surface whatever the light did.
float Gap(const unsigned char* px, const engine::Color& c) {
  // For example, a pixel of 100, 50, 50 has the shares 0.5, 0.25, 0.25, the same as a colour of
  // 0.6, 0.3, 0.3, so the gap is about 0. The lower bounds here and on the next line keep black
  // from dividing by zero.
  const float seen = std::max(px[0] + px[1] + px[2], 1) / 255.0f;
  const float sum = std::max(c.r + c.g + c.b, 1e-4f);
  const float dr = px[0] / 255.0f / seen - c.r / sum;
  const float dg = px[1] / 255.0f / seen - c.g / sum;
  const float db = px[2] / 255.0f / seen - c.b / sum;
  return dr * dr + dg * dg + db * db;
}

enum class Seen { Road, Grass, Sky, Truck };

// Only a strictly smaller gap replaces the best, so on a tie the surface considered first wins: a
// truck part with exactly the road's proportions counts as Road.
Seen Classify(const Look& look, const unsigned char* px) {
  Seen best = Seen::Sky;
  float gap = std::numeric_limits<float>::max();
  auto consider = [&](Seen s, const engine::Color& c) {
    const float g = Gap(px, c);
    if (g < gap) {
      gap = g;
      best = s;
    }
  };
  consider(Seen::Road, look.roadColour);
  consider(Seen::Grass, look.grassColour);
  consider(Seen::Sky, look.skyColour);
  for (const engine::Color& c : look.truckColours) consider(Seen::Truck, c);
  return best;
}

TEST(GameShotTest, ALevelInPlayShowsTheTruckOnItsRoadAndTheMoneyCounter) {
  testing::BinaryRun run(TOWLINE_BINARY, "window_game");
  run.Write("script.json", kScript);
  const Look look = LookAtTheGame(run.dir / "script.json");
  ASSERT_FALSE(look.truckColours.empty());
  ASSERT_GT(look.counter.width, 0.0f) << "no money counter shown";

  const fs::path shot = run.dir / "shot.png";
  // Without --headless this run opens the window; script and duration are the same as in the look.
  ASSERT_EQ(run.Run("--scene game --seconds " + std::to_string(kSeconds) + " --script " +
                    (run.dir / "script.json").string() + " --screenshot " + shot.string()),
            0)
      << run.Read("err.txt");
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for RGB whatever the file holds, which the three-byte step in the sampler
  // below relies on.
  unsigned char* data = stbi_load(shot.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(data, nullptr) << stbi_failure_reason();
  auto at = [&](float x, float yDown) {
    // A share of 1.0 would give the column just past the last one, so the index is clamped; points
    // off the screen read the nearest edge pixel.
    const int px = std::clamp(static_cast<int>(x * static_cast<float>(width)), 0, width - 1);
    const int py = std::clamp(static_cast<int>(yDown * static_cast<float>(height)), 0, height - 1);
    return data + (static_cast<std::size_t>(py) * width + px) * 3;
  };
  // Viewport y runs up from the bottom and image rows run down from the top, hence the flip.
  EXPECT_EQ(Classify(look, at(look.truck.x, 1.0f - look.truck.y)), Seen::Truck);
  EXPECT_EQ(Classify(look, at(look.road.x, 1.0f - look.road.y)), Seen::Road);
  // The counter's digits, in its text colour, inside its rectangle.
  int digits = 0;
  // Samples the centres of a 40 by 40 grid, the first at 0.5 / 40 = 0.0125 of the width and
  // height.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const unsigned char* c = at(look.counter.x + look.counter.width * (x + 0.5f) / 40.0f,
                                  look.counter.y + look.counter.height * (y + 0.5f) / 40.0f);
      // Compares plain channel values, not proportions, so a darker shade of the text colour does
      // not count as a digit.
      const bool text = std::abs(c[0] - look.counterColour.r * 255.0f) < 40.0f &&
                        std::abs(c[1] - look.counterColour.g * 255.0f) < 40.0f &&
                        std::abs(c[2] - look.counterColour.b * 255.0f) < 40.0f;
      digits += text ? 1 : 0;
    }
  }
  // The sampler returns pointers into this buffer, so no pixel may be read after this.
  stbi_image_free(data);
  EXPECT_GT(digits, 5) << "of 1600 samples of the counter";
}

}  // namespace
}  // namespace towline::app
