// A developer tool: saves a numbered screen capture on the right mouse button
// or the Space key.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace towline {

enum class EnterType { RightButton = 0, Space = 1 };

class MakeScreenshots : public engine::Behaviour {
 public:
  using Behaviour::Behaviour;

  static constexpr const char* kFolder = "Assets/Screenshots";

  EnterType enterType = EnterType::Space;
  std::function<bool()> CheckEnter;
  engine::Ref<engine::Camera> mainCamera;
  int counter = 1;
  // Where captures go; unset, the render system saves the frame.
  std::function<void(const std::string& path)> captureSink;

  // The capture's file name; characters of the scene name that could leave
  // the folder or break the name become '_'.
  static std::string ScreenshotName(int counter, int width, int height, std::string_view sceneName);

  void Awake() override { mainCamera = GetComponent<engine::Camera>(); }
  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("enterType", enterType);
  }

 private:
  void Capture(const std::string& path);
};

}  // namespace towline

template <>
struct engine::EnumNames<towline::EnterType> {
  static constexpr EnumName<towline::EnterType> values[] = {
      {towline::EnterType::RightButton, "RightButton"}, {towline::EnterType::Space, "Space"}};
};
