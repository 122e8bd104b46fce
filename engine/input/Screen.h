// The screen: its size in pixels (origin top left, y down) and density. A
// headless run has a 1080 x 1920 portrait screen; a window sets its own size.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Math.h"

namespace engine {

class Screen : public Service {
 public:
  static constexpr int kHeadlessWidth = 1080;
  static constexpr int kHeadlessHeight = 1920;

  explicit Screen(Context&) {}

  int width() const { return width_; }
  int height() const { return height_; }
  float dpi() const { return dpi_; }
  Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  Vector2 center() const { return size() * 0.5f; }

  // Sizes below one pixel are raised to one.
  void SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
  }
  void SetDpi(float dpi) { dpi_ = dpi; }

 private:
  int width_ = kHeadlessWidth;
  int height_ = kHeadlessHeight;
  float dpi_ = 420.0f;
};

}  // namespace engine
