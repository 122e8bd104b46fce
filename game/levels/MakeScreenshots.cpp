/*
 * Polls one trigger each frame and saves a capture when it fires. Start turns the chosen enterType
 * into a test function, Update calls it, builds a file name from counter, camera size and scene,
 * and passes it to Capture.
 */
#include "game/levels/MakeScreenshots.h"

#include <filesystem>
#include <system_error>

#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"

namespace towline {
namespace {

bool SafeNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

// Counter 7 at 1920 by 1080 in scene "Level 1" gives "Sreenshot07_1920x1080__SceneIDLevel_1.png"
// inside the folder. Numbers from 100 up simply grow longer.
std::string MakeScreenshots::ScreenshotName(int counter, int width, int height,
                                            std::string_view sceneName) {
  std::string number = std::to_string(counter);
  if (counter >= 0 && number.size() < 2) {
    number.insert(0, "0");
  }
  std::string scene(sceneName);
  for (char& c : scene) {
    if (!SafeNameChar(c)) c = '_';
  }
  return std::string(kFolder) + "/Sreenshot" + number + "_" + std::to_string(width) + "x" +
         std::to_string(height) + "__SceneID" + scene + ".png";
}

void MakeScreenshots::Start() {
  engine::Input& input = Ctx().Get<engine::Input>();
  if (enterType == EnterType::RightButton) {
    // The test keeps a reference to the input service, which must outlive this component. The
    // choice is made once, so changing enterType later has no effect.
    CheckEnter = [&input] { return input.GetMouseButtonDown(1); };
    return;
  }
  CheckEnter = [&input] { return input.GetKeyDown(engine::KeyCode::Space); };
}

void MakeScreenshots::Update() {
  if (!CheckEnter || !CheckEnter()) {
    return;
  }
  const engine::Camera* camera = mainCamera.Get();
  // Without a camera the capture still happens, with 0x0 in its name.
  const int width = camera ? camera->pixelWidth() : 0;
  const int height = camera ? camera->pixelHeight() : 0;
  const engine::SceneManager* scenes = Ctx().Find<engine::SceneManager>();
  Capture(ScreenshotName(counter, width, height, scenes ? scenes->activeSceneName() : ""));
  ++counter;
}

void MakeScreenshots::Capture(const std::string& path) {
  if (captureSink) {
    captureSink(path);
    return;
  }
  // The error code form keeps a failed folder creation from throwing in the middle of a frame.
  std::error_code ec;
  std::filesystem::create_directories(kFolder, ec);
  if (engine::RenderSystem* render = Ctx().Find<engine::RenderSystem>()) {
    render->CaptureScreenshot(path);
  }
}

}  // namespace towline
