// Application settings the game asks for (kept as values; the host applies
// what it can), the quit request, and named layers.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

enum class ScreenOrientation {
  AutoRotation,
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight
};

class Application {
 public:
  // -1: the platform's default rate.
  int targetFrameRate = -1;
  // 0: no vertical sync; 1: every vertical blank.
  int vSyncCount = 1;
  // Seconds before the screen sleeps; -1 never sleeps, -2 the system setting.
  int sleepTimeout = -2;
  ScreenOrientation orientation = ScreenOrientation::AutoRotation;
  bool runInBackground = false;

  bool isHeadless() const { return headless_; }
  void SetHeadless(bool headless) { headless_ = headless; }
  bool isFocused() const { return focused_; }
  bool isPaused() const { return paused_; }

  // Asks the host to stop after the current frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

 private:
  friend class Context;
  bool headless_ = true;
  bool focused_ = true;
  bool paused_ = false;
  bool quitRequested_ = false;
};

// 32 layers with names; a layer mask has bit n for layer n.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kUI = 5;
  static constexpr unsigned kAll = 0xFFFFFFFFu;
  // Every layer but "Ignore Raycast".
  static constexpr unsigned kDefaultRaycastMask = ~(1u << kIgnoreRaycast);

  Layers();
  // -1 for an unknown name.
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed or out-of-range layer.
  std::string LayerToName(int layer) const;
  void SetName(int layer, std::string name);
  unsigned GetMask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace engine
