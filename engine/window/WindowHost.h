// The window host: an SDL2 window with an OpenGL 3.3 core context (Mesa's
// software renderer does), driving the frame loop in real time.
//
// - The window is portrait, 540 x 960 by default, resizable; F11 switches
//   desktop full screen on and off.
// - Frame time is real time from SDL's performance counter (the first frame
//   counts 1/60 s). Vertical sync follows Application::vSyncCount, and
//   Application::targetFrameRate caps the rate whether vertical sync is on
//   or not (a display may not honour it): a frame that ends early sleeps
//   the rest of its share. The platform's default (-1) is kDefaultFrameRate.
//   An unlimited host (WindowSettings, SetFrameRateUnlimited) runs as fast
//   as it goes, for measurements; a host given a fixed frame time steps
//   that much game time every frame, whatever the real time, so a
//   measurement draws the same frames however fast it runs. A sleep timeout of -1 keeps the screen
//   saver off. All are read every frame, so the game can change them at
//   any time.
// - Focus lost / gained become the application focus call, minimised /
//   restored the pause call, and closing the window (or Quit from game
//   code, or RequestQuit) the quit call; all are raised at the next frame
//   boundary, in the order they happened, and only on a change. Frames go
//   on running while the window is unfocused or minimised.
// - Mouse and keys go to the engine's Input service (read in the frame's
//   input step) and to an optional input sink as they arrive (see
//   WindowInput.h). F11 is the host's own key. The Screen service takes the
//   drawable size every frame.
// - Drawing: the host attaches its GL back end to the context's
//   RenderSystem, clears the frame, runs it (the Draw step draws, screen
//   captures are read at the frame's end) and shows it.
// - URLs the game opens (the services' Platform) go to the desktop while the
//   window is open; without it they are only recorded.
//
// The context must outlive the host. Only one window host may exist at a
// time per process.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Host.h"
#include "engine/render/GlRenderer.h"
#include "engine/window/WindowInput.h"

namespace engine {

class Context;

// Keeps SDL's video subsystem and the GL library loaded until the process
// ends. Leak checkers report at exit; by then a window host that closed has
// unloaded the GL drivers, and their leaks can no longer be matched to their
// libraries (tests/lsan.supp). Call it once, first, in sanitizer runs and
// tests; false when there is no display.
bool KeepVideoDriversLoaded();

// Whether a display may be there to open a window on: DISPLAY or
// WAYLAND_DISPLAY is set, or SDL_VIDEODRIVER names a video driver on
// purpose. Only a real video driver makes a window: when SDL can reach no
// display server and falls back to its off-screen or dummy driver, Open
// fails with a reason that starts "no display", as it does without one.
bool DisplayAvailable();

// SDL video drivers that draw nowhere anyone sees.
bool IsInvisibleVideoDriver(const char* name);

struct WindowSettings {
  std::string title = "Window";
  int width = 540;
  int height = 960;
  bool resizable = true;
  bool fullscreen = false;
  // No frame-rate cap (see the header comment).
  bool frameRateUnlimited = false;
};

class WindowHost final : public Host {
 public:
  using InputSink = std::function<void(const WindowInputEvent&)>;
  static constexpr int kDefaultFrameRate = 60;

  // Opens the window; null with the reason in `error` when there is no
  // display (see DisplayAvailable) or no OpenGL 3.3 core context to be had.
  static std::unique_ptr<WindowHost> Open(Context& context, const WindowSettings& settings,
                                          std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool IsHeadless() const override { return false; }
  void RunFrame() override;
  bool Running() const override { return !stopped_; }
  void RunFrames(int count);

  // As closing the window: the quit call at the next frame boundary.
  void RequestQuit();

  void SetInputSink(InputSink sink) { inputSink_ = std::move(sink); }
  // Sees every SDL event before the host handles it (a debug GUI back end
  // that needs the raw events).
  void SetEventHook(std::function<void(const SDL_Event&)> hook) { eventHook_ = std::move(hook); }
  // Handles one SDL event as if it came from the window (tests feed events
  // through here or through SDL_PushEvent). Input events need the window
  // open (they go to the Input service).
  void HandleEvent(const SDL_Event& event);

  void SetFrameRateUnlimited(bool on) { frameRateUnlimited_ = on; }
  // Seconds of real time handed to each frame; 0 (the default) for the real
  // time the frame took.
  void SetFixedFrameTime(double seconds) { fixedFrame_ = seconds > 0.0 ? seconds : 0.0; }
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  int drawableWidth() const { return renderer_->width(); }
  int drawableHeight() const { return renderer_->height(); }
  // Real seconds the last frame took, start to start.
  double lastFrameSeconds() const { return lastFrame_; }
  // The swap interval in force (0 off, 1 every blank, ...).
  int swapInterval() const { return swapInterval_; }
  const std::string& rendererName() const { return renderer_->description(); }
  // Draw calls of the last frame's scene.
  int drawCalls() const { return renderer_->drawCalls(); }
  SDL_Window* window() const { return window_; }
  SDL_GLContext glContext() const { return gl_; }

 private:
  WindowHost(Context& context) : context_(context) {}
  bool Init(const WindowSettings& settings, std::string& error);
  void PumpEvents();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void RaisePending();
  void ApplySettings();
  void UpdateDrawableSize();
  void Pace(Uint64 frameStart);

  Context& context_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool videoStarted_ = false;
  bool urlOpenerSet_ = false;
  std::unique_ptr<GlRenderer> renderer_;
  WindowInputTranslator translator_;
  std::vector<WindowInputEvent> inputScratch_;
  WindowInputSource* inputSource_ = nullptr;  // owned by the Input service
  InputSink inputSink_;
  std::function<void(const SDL_Event&)> eventHook_;
  HostRequests requests_;
  bool stopped_ = false;
  bool quitQueued_ = false;
  bool focused_ = true;
  bool minimised_ = false;
  bool fullscreen_ = false;
  bool frameRateUnlimited_ = false;
  int swapInterval_ = -1;
  Uint64 lastStart_ = 0;
  double lastFrame_ = 0.0;
  double fixedFrame_ = 0.0;
  std::int64_t frames_ = 0;
};

}  // namespace engine
