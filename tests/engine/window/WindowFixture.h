// A real window for a test (on the X server the test's command starts): a
// quiet log, vertical sync off, a fixed sky-coloured view from `eye` looking
// along +Z, and screenshots into a scratch folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/window/WindowHost.h"

namespace engine::testing {

inline constexpr Color kSky{0.2f, 0.4f, 0.6f, 1.0f};

class WindowFixture : public ::testing::Test {
 protected:
  explicit WindowFixture(std::string folderPrefix = "window_test_")
      : folderPrefix_(std::move(folderPrefix)) {}

  void SetUp() override {
    ctx.log().SetStderr(false);
    ctx.log().SetCapture(true);
    std::string error;
    host = WindowHost::Open(ctx, WindowSettings{}, error);
    ASSERT_NE(host, nullptr) << error;
    ctx.app().vSyncCount = 0;
    ctx.Get<RenderSystem>().SetViewSource([this](int w, int h) {
      RenderView v = RenderView::FromPose(eye, math::Identity(), 60.0f,
                                          static_cast<float>(w) / static_cast<float>(h));
      v.clearColor = kSky;
      return std::vector<RenderView>{v};
    });
    dir = std::filesystem::temp_directory_path() /
          (folderPrefix_ +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    ctx.DestroyAllImmediate();
    host.reset();
    std::filesystem::remove_all(dir);
  }

  // Saves the next frame and reads it back.
  Bitmap Capture() {
    const std::string path = (dir / ("frame" + std::to_string(captures++) + ".png")).string();
    ctx.Get<RenderSystem>().CaptureScreenshot(path);
    host->RunFrame();
    Bitmap image;
    std::string error;
    EXPECT_TRUE(Bitmap::Load(path, image, error)) << error;
    return image;
  }

  Context ctx;
  std::unique_ptr<WindowHost> host;
  Vector3 eye{0.0f, 0.0f, -10.0f};
  std::filesystem::path dir;
  int captures = 0;

 private:
  std::string folderPrefix_;
};

}  // namespace engine::testing
