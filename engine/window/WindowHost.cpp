/*
 * Opens an SDL window with an OpenGL context and runs the engine's frames in it. Init brings up
 * video, window, context and renderer in that order, then hooks them into the services of the
 * engine context; the destructor takes them down again. RunFrame pumps events, raises queued
 * requests, applies settings, runs the context's frame, swaps and waits out the frame's share.
 * Event handlers only queue focus, pause and quit in requests_, and RaisePending hands them over
 * between frames. Once stopped_ is set, RunFrame does nothing.
 */
#include "engine/window/WindowHost.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/Context.h"
#include "engine/core/StopSignal.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Platform.h"

namespace engine {
namespace {

void* LoadGl(const char* name) { return SDL_GL_GetProcAddress(name); }

// Frames between sweeps of the drawing side's copies of freed assets.
constexpr std::int64_t kGarbageInterval = 60;

}  // namespace

// A variable set to an empty text counts as unset.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

// Null counts as invisible: SDL names no driver when none is running, and Init then reports
// 'none'.
bool IsInvisibleVideoDriver(const char* name) {
  if (name == nullptr) return true;
  const std::string_view driver(name);
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

namespace {

// With only an X display named, SDL need not try the others: a Wayland try
// without a compositor prints its own complaint on standard error.
void PreferNamedDisplay() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
  };
  if (set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    // SDL picks its driver while video starts, so the hint has to come before SDL_InitSubSystem,
    // as it does in both callers.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

}  // namespace

// SDL counts its video starts. The one taken here is not given back, so a host that closes and
// quits its own share leaves the drivers loaded.
bool KeepVideoDriversLoaded() {
  PreferNamedDisplay();
  if (!DisplayAvailable() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return false;
  }
  return SDL_GL_LoadLibrary(nullptr) == 0;
}

std::unique_ptr<WindowHost> WindowHost::Open(Context& context, const WindowSettings& settings,
                                             std::string& error) {
  // The host exists before Init runs, so when Init fails halfway its destructor releases just the
  // steps that were reached.
  std::unique_ptr<WindowHost> host(new WindowHost(context));
  if (!host->Init(settings, error)) {
    return nullptr;
  }
  return host;
}

bool WindowHost::Init(const WindowSettings& settings, std::string& error) {
  if (!DisplayAvailable()) {
    error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  PreferNamedDisplay();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // Set at once, so that each failure below still gives back this video start in the destructor.
  videoStarted_ = true;
  if (IsInvisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
    const char* driver = SDL_GetCurrentVideoDriver();
    error = std::string("no display (SDL's video driver is '") + (driver ? driver : "none") +
            "', which shows nothing)";
    return false;
  }
  // The attributes must be set before the window is created, because SDL chooses the window's
  // pixel format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
  if (window_ == nullptr) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  fullscreen_ = settings.fullscreen;
  frameRateUnlimited_ = settings.frameRateUnlimited;
  gl_ = SDL_GL_CreateContext(window_);
  if (gl_ == nullptr) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  renderer_ = GlRenderer::Create(&LoadGl, error);
  if (!renderer_) {
    return false;
  }
  // Needs renderer_, which keeps the size. ApplySettings needs the current context for the swap
  // interval; swapInterval_ starts at -1, so this first call sets it in any case.
  UpdateDrawableSize();
  ApplySettings();
  context_.app().SetHeadless(false);
  context_.Get<RenderSystem>().AttachBackend(renderer_.get());
  inputSource_ = &context_.Get<Input>().AddSource<WindowInputSource>();
  context_.Get<Platform>().SetUrlOpener([](const std::string& url) { SDL_OpenURL(url.c_str()); });
  urlOpenerSet_ = true;
  return true;
}

WindowHost::~WindowHost() {
  // Find copes with a service that is not there. The flag keeps a host whose Init failed early
  // from clearing an opener it never set.
  if (auto* platform = context_.Find<Platform>(); platform && urlOpenerSet_) {
    platform->SetUrlOpener(nullptr);
  }
  if (auto* render = context_.Find<RenderSystem>();
      render && render->backend() == renderer_.get()) {
    render->AttachBackend(nullptr);
  }
  if (gl_ != nullptr) {
    // The renderer goes while its context is current and still exists, since its GL objects belong
    // to that context.
    SDL_GL_MakeCurrent(window_, gl_);
    renderer_.reset();
    SDL_GL_DeleteContext(gl_);
  }
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// Closing a window can bring both a close event and SDL_QUIT, and RaisePending asks again on each
// frame after a stop signal; the flag lets one quit through.
void WindowHost::RequestQuit() {
  if (!quitQueued_) {
    quitQueued_ = true;
    requests_.Quit();
  }
}

void WindowHost::SetFullscreen(bool on) {
  // The flag follows only a switch that worked, so F11 toggles from the real state.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    fullscreen_ = on;
  }
}

void WindowHost::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      const bool focused = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      if (focused != focused_) {
        focused_ = focused;
        requests_.Focus(focused);
      }
      return;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!minimised_) {
        minimised_ = true;
        requests_.Pause(true);
      }
      return;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      // Several of these events can follow one minimise; the flag turns them into a single end of
      // the pause.
      if (minimised_) {
        minimised_ = false;
        requests_.Pause(false);
      }
      return;
    case SDL_WINDOWEVENT_CLOSE:
      RequestQuit();
      return;
    default:
      return;
  }
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      return;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      return;
    case SDL_KEYDOWN:
      // Both press and release of F11 stay out of the input queue, so the game sees no half of it.
      // Key repeats are ignored, or holding the key would flicker between the modes.
      if (event.key.keysym.sym == SDLK_F11) {
        if (event.key.repeat == 0) SetFullscreen(!fullscreen_);
        return;
      }
      break;
    case SDL_KEYUP:
      if (event.key.keysym.sym == SDLK_F11) return;
      break;
    default:
      break;
  }
  inputScratch_.clear();
  translator_.Translate(event, inputScratch_);
  for (const WindowInputEvent& e : inputScratch_) {
    inputSource_->Push(e);
    if (inputSink_) inputSink_(e);
  }
}

void WindowHost::PumpEvents() {
  int points = 0, pointsHigh = 0;
  SDL_GetWindowSize(window_, &points, &pointsHigh);
  UpdateDrawableSize();
  // The scale is drawable pixels per window point: 1080 pixels over 540 points gives 2. A window
  // of zero size keeps the last scale instead of dividing by zero.
  if (points > 0 && pointsHigh > 0) {
    translator_.SetScale(static_cast<float>(renderer_->width()) / static_cast<float>(points),
                         static_cast<float>(renderer_->height()) / static_cast<float>(pointsHigh));
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (eventHook_) eventHook_(event);
    HandleEvent(event);
  }
}

void WindowHost::RaisePending() {
  if (StopSignalReceived() != 0) RequestQuit();
  if (requests_.Raise(context_)) {
    stopped_ = true;
  }
}

void WindowHost::ApplySettings() {
  // A sleep timeout of -1 keeps the screen awake; anything else leaves it to
  // the system.
  const bool awake = context_.app().sleepTimeout == -1;
  // True when the two disagree: the screen should stay awake but the saver is on, or the reverse.
  // SDL is called only then.
  if (awake == (SDL_IsScreenSaverEnabled() == SDL_TRUE)) {
    if (awake) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
  const int wanted = context_.app().vSyncCount > 0 ? context_.app().vSyncCount : 0;
  if (wanted == swapInterval_) {
    return;
  }
  // An interval above 1 that the driver refuses falls back to 1. The wanted value is stored below,
  // so a refused one is not tried again every frame.
  if (SDL_GL_SetSwapInterval(wanted) != 0 && wanted > 1) {
    SDL_GL_SetSwapInterval(1);
  }
  swapInterval_ = wanted;
}

void WindowHost::UpdateDrawableSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  renderer_->SetDrawableSize(w, h);
  context_.Get<Screen>().SetSize(renderer_->width(), renderer_->height());
}

void WindowHost::Pace(Uint64 frameStart) {
  if (frameRateUnlimited_) {
    return;
  }
  const int target = context_.app().targetFrameRate;
  const double rate = target > 0 ? target : kDefaultFrameRate;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  // Rounded up to whole ticks: at 1,000,000,000 ticks a second and a rate of 60, the budget is
  // 16,666,667. A frame already past its end skips the loop.
  const auto budget = static_cast<Uint64>(std::ceil(freq / rate));
  const Uint64 end = frameStart + budget;
  for (Uint64 now = SDL_GetPerformanceCounter(); now < end; now = SDL_GetPerformanceCounter()) {
    const double left = static_cast<double>(end - now) / freq;
    // Sleep while more than a couple of milliseconds are left, then spin.
    if (left > 0.002) {
      // Sleeps a millisecond short, as SDL_Delay may wake late: with 10 ms left it asks for about
      // 9 and the loop spins through the rest.
      SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
    }
  }
}

void WindowHost::RunFrame() {
  if (stopped_) {
    return;
  }
  PumpEvents();
  RaisePending();
  // A quit raised just now must not be followed by another game frame.
  if (stopped_) {
    return;
  }
  ApplySettings();
  const Uint64 start = SDL_GetPerformanceCounter();
  // Measured from start to start, so it includes the previous frame's swap and wait. A zero
  // lastStart_ marks the first frame.
  lastFrame_ = lastStart_ == 0 ? 1.0 / 60.0
                               : static_cast<double>(start - lastStart_) /
                                     static_cast<double>(SDL_GetPerformanceFrequency());
  lastStart_ = start;
  SDL_GL_MakeCurrent(window_, gl_);
  renderer_->BeginFrame();
  context_.Frame(fixedFrame_ > 0.0 ? fixedFrame_ : lastFrame_);
  if (++frames_ % kGarbageInterval == 0) {
    renderer_->CollectGarbage();
  }
  SDL_GL_SwapWindow(window_);
  // A quit asked for during the frame is raised right after it, without waiting for the next
  // RunFrame.
  if (context_.app().QuitRequested()) {
    RequestQuit();
    RaisePending();
  }
  Pace(start);
}

void WindowHost::RunFrames(int count) {
  for (int i = 0; i < count && !stopped_; ++i) {
    RunFrame();
  }
}

}  // namespace engine
