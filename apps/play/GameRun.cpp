#include "apps/play/GameRun.h"

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <type_traits>

#include "game/GameSetup.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/StopSignal.h"
#include "engine/data/AssetRegistry.h"
#include "engine/data/Clock.h"
#include "engine/data/Files.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Platform.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/ServiceOptions.h"
#include "engine/services/Store.h"
#include "engine/window/InterfaceLayer.h"
#include "engine/window/WindowHost.h"
#include "game/foundation/RunEvents.h"
#include "game/testing/AutoPlayer.h"
#include "game/testing/PlaySummary.h"
#include "game/truck/DriveReport.h"

namespace towline::app {
namespace {

// How long a script-only run goes on after its last step, so the truck's
// response to it shows in the trace.
constexpr double kSettleSeconds = 1.0;

// The screen every traced position is given on.
constexpr const char* kReferenceSpace = "1080x1920";

// An autoplay run's clock when none is given, so two runs see the same days.
constexpr const char* kAutoplayClock = "2026-01-01T00:00:00Z";
// Game seconds after its load by which an autoplayed level must have ended.
constexpr double kStallSeconds = 900.0;

// The build list's reserved slots, named in errors.
std::string ReservedSceneLabel(int index) {
  switch (index) {
    case 0:
      return " (the boot scene)";
    case 1:
      return " (the game scene)";
    default:
      return "";
  }
}

std::vector<ScriptStep> DemonstrationSteps() {
  const float x = engine::Screen::kHeadlessWidth * 0.5f;
  const float y = engine::Screen::kHeadlessHeight * 0.5f;
  return {{0.5, ScriptAction::Down, x, y, 0},
          {2.0, ScriptAction::Up, x, y, 0},
          {3.0, ScriptAction::Tap, x, y, 0},
          {4.0, ScriptAction::Quit, x, y, 0}};
}

nlohmann::json FieldsOf(const RunEvent& e) {
  nlohmann::json fields = nlohmann::json::object();
  for (const RunField& f : e.fields) {
    std::visit(
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>) {
            fields[std::string(f.name)] = std::string(v);
          } else {
            fields[std::string(f.name)] = v;
          }
        },
        f.value.value());
  }
  return fields;
}

}  // namespace

void UseTowlineAssets() {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  if (const char* source = std::getenv("TOWLINE_SOURCE_DIR"); source != nullptr && *source)
    candidates.push_back(fs::path(source) / "assets");
  std::error_code ec;
  if (const fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec)
    candidates.push_back(exe.parent_path() / "assets");
  candidates.push_back(fs::path(TOWLINE_SOURCE_ROOT) / "assets");
  for (const fs::path& p : candidates) {
    if (fs::is_directory(p, ec)) {
      engine::SetDefaultAssetRoot(p);
      return;
    }
  }
  engine::SetDefaultAssetRoot("assets");
}

GameRun::GameRun(Options options) : options_(std::move(options)) {}

GameRun::~GameRun() {
  // The layer frees GL objects with the host's context current.
  interface_.reset();
  host_.reset();
  narration_.reset();
  autoPlayer_.reset();
  summary_.reset();
  if (!context_) return;
  context_->RemoveHook(frameHook_);
  if (auto* events = context_->Find<RunEvents>()) events->Unsubscribe(readerId_);
  // The context's log sink writes into this run: the context goes first.
  context_->DestroyAllImmediate();
  context_.reset();
}

bool GameRun::Prepare(bool window, std::string& error) {
  engine::ServiceOptions services;
  if (!engine::ParseServiceOptions(options_.serviceArgs, services, error)) return false;
  if (options_.autoplay) {
    // Nobody answers the stand-in's ad panel: videos finish unless told.
    if (!services.ads && !services.offline) services.ads = engine::AdOutcome::Finished;
    if (options_.clock.empty()) options_.clock = kAutoplayClock;
    if (std::string why; !options_.summary.empty() && !engine::CanReplace(options_.summary, why)) {
      error = "cannot write the summary '" + options_.summary + "': it " + why;
      return false;
    }
  }
  // Checked here so a bad file ends the run at once, with its reason.
  if (std::string text, why;
      !services.remoteSettings.empty() &&
      !engine::ReadFileText(services.remoteSettings, engine::kDocumentSizeLimit, text, why)) {
    error = "cannot read the remote settings '" + services.remoteSettings + "': " + why;
    return false;
  }
  std::vector<ScriptStep> steps;
  haveScript_ = !options_.script.empty();
  if (haveScript_ &&
      !LoadInputScript(options_.script, static_cast<float>(engine::Screen::kHeadlessWidth),
                       static_cast<float>(engine::Screen::kHeadlessHeight), steps, error)) {
    error = "script '" + options_.script + "': " + error;
    return false;
  }
  if (std::string why;
      !options_.screenshot.empty() && !engine::CanReplace(options_.screenshot, why)) {
    error = "cannot save the screenshot '" + options_.screenshot + "': it " + why;
    return false;
  }
  const bool fpsUnlimited = options_.fpsUnlimited || FpsUnlimitedFromEnvironment();
  if (!options_.trace.empty() && !trace_.Open(options_.trace)) {
    error = "cannot write the trace '" + options_.trace + "'";
    return false;
  }

  context_ = std::make_unique<engine::Context>(options_.seed);
  engine::Context& ctx = *context_;
  ctx.log().AddSink([this](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Error) lastError_ = e.message;
  });
  readerId_ = ctx.Get<RunEvents>().Subscribe([this](const RunEvent& e) { Read(e); });
  // First of every frame: what was reported since the last one belongs to it.
  frameHook_ = ctx.AddHook(
      engine::Phase::FrameBegin,
      [this] {
        inFrame_ = true;
        EmitWaiting();
      },
      std::numeric_limits<int>::min());
  ctx.Get<engine::Input>().OnTouch.Add([this](const engine::Touch& t) { TraceTouch(t); });
  if (window) {
    std::string why;
    engine::WindowSettings settings{"Towline", 540, 960};
    settings.frameRateUnlimited = fpsUnlimited;
    auto window = engine::WindowHost::Open(ctx, settings, why);
    if (window) {
      interface_ = engine::InterfaceLayer::Attach(ctx, *window, why);
      if (!interface_) ctx.log().Warning("no interface drawing (" + why + ")");
      host_ = std::move(window);
    } else {
      windowFailure_ = why;
    }
  }
  if (!host_) host_ = std::make_unique<engine::HeadlessHost>(ctx);
  if (!options_.screenshot.empty() && IsHeadless()) {
    error = "--screenshot needs a window";
    return false;
  }
  if (!options_.screenshot.empty() && !haveScript_ && !options_.seconds && !options_.frames)
    options_.frames = 1;
  demonstration_ =
      IsHeadless() && !haveScript_ && !options_.seconds && !options_.frames && !options_.autoplay;
  if (demonstration_) {
    steps = DemonstrationSteps();
    narration_ = std::make_unique<DriveNarration>(ctx);
  }
  SetSteps(std::move(steps));
  if (options_.autoplay) StartAutoplay(services);

  if (const auto start = engine::ParseUtc(options_.clock)) {
    ctx.Get<engine::Clock>().SetSource([start = *start, &ctx] {
      return engine::AddMilliseconds(start, ctx.time().unscaledTime() * 1000.0);
    });
  }
  ctx.Get<engine::KeyValueStore>().SetApplicationName("towline");
  if (!options_.dataDir.empty())
    ctx.Get<engine::KeyValueStore>().SetDataDirectory(options_.dataDir);
  engine::UseEngineStore(ctx);
  engine::ApplyServiceOptions(ctx, services);
  if (!IsHeadless()) ctx.Get<engine::AudioSystem>().OpenMixer();
  // Scripted or offline ads resolve on their own; otherwise the player
  // answers each ad on the stand-in panel.
  if (interface_ && !services.ads && !services.offline) interface_->services().PresentAll();
  RegisterGameTypes(ctx);
  // The services hold the settings document and the strings before any
  // scene object is made.
  if (!InstallGameData(ctx, error)) return false;
  // A remote document due at start is the one the first scene's objects read.
  ctx.Get<engine::RemoteSettings>().ApplyDue();

  auto& scenes = ctx.Get<engine::SceneManager>();
  if (!PickScene(error)) return false;
  const std::string sceneName = std::filesystem::path(scenes.ScenePath(sceneIndex_)).stem();
  RunEvents::Report(ctx, "start",
                    {{"scene", sceneIndex_},
                     {"sceneName", sceneName},
                     {"seed", options_.seed},
                     {"headless", IsHeadless()}});
  if (const auto loaded = scenes.LoadSceneNow(sceneIndex_); !loaded) {
    error = "scene " + std::to_string(sceneIndex_) + " did not load: " + loaded.error;
    return false;
  }
  EmitWaiting();
  return true;
}

bool GameRun::PickScene(std::string& error) {
  engine::Context& ctx = *context_;
  auto& scenes = ctx.Get<engine::SceneManager>();
  const int count = scenes.sceneCountInBuildSettings();
  if (!options_.sceneName.empty()) {
    sceneIndex_ = scenes.SceneIndexOf(options_.sceneName);
    if (sceneIndex_ < 0) {
      error = "no scene named '" + options_.sceneName + "' in the build list";
      return false;
    }
    return true;
  }
  sceneIndex_ = options_.scene ? *options_.scene : DefaultSceneIndex(ctx);
  if (sceneIndex_ < 0 || sceneIndex_ >= count) {
    error = "no scene " + std::to_string(sceneIndex_) + " in the build list (" +
            std::to_string(count) + " scenes)";
    return false;
  }
  if (scenes.IsEmptySlot(sceneIndex_)) {
    error = "scene " + std::to_string(sceneIndex_) + ReservedSceneLabel(sceneIndex_) +
            " is not built yet";
    return false;
  }
  return true;
}

void GameRun::SetSteps(std::vector<ScriptStep> steps) {
  scriptEnd_ = steps.empty() ? 0.0 : steps.back().t;
  for (const ScriptStep& s : steps) scriptEnd_ = std::max(scriptEnd_, s.t);
  player_ = std::make_unique<ScriptPlayer>(std::move(steps));
}

void GameRun::Read(const RunEvent& e) {
  if (!inFrame_) {
    waiting_.emplace_back(std::string(e.name), FieldsOf(e));
    return;
  }
  Emit(std::string(e.name), FieldsOf(e));
}

void GameRun::EmitWaiting() {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& [ev, fields] : waiting) Emit(ev, std::move(fields));
}

void GameRun::RunOneFrame() {
  host_->RunFrame();
  inFrame_ = false;
}

void GameRun::TraceTouch(const engine::Touch& touch) {
  engine::Context& ctx = *context_;
  const auto& screen = ctx.Get<engine::Screen>();
  // Traces keep every position on the 1080 x 1920 reference screen, whatever
  // the window's size.
  auto reference = [](float v, int size, int reference) {
    const double scaled = static_cast<double>(v) * reference / size;
    return std::round(scaled * 100.0) / 100.0;
  };
  const bool down = touch.phase == engine::TouchPhase::Began;
  RunEvents::Report(
      ctx, down ? "touch_down" : "touch_up",
      {{"x", reference(touch.position.x, screen.width(), engine::Screen::kHeadlessWidth)},
       {"y", reference(touch.position.y, screen.height(), engine::Screen::kHeadlessHeight)},
       {"finger", touch.fingerId},
       {"space", kReferenceSpace}});
  lastTouch_ = ctx.time().unscaledTime();
}

void GameRun::Emit(const std::string& ev, nlohmann::json fields) {
  const std::int64_t frame = context_->time().frameCount();
  const double t = context_->time().time();
  trace_.Write(frame, t, ev, fields);
  if (!keepRecords_) return;
  fields["frame"] = frame;
  fields["t"] = t;
  fields["ev"] = ev;
  records_.push_back(std::move(fields));
}

void GameRun::Deliver(const ScriptStep& step) {
  engine::Context& ctx = *context_;
  // Scripts are written for the headless screen; a window of another size
  // gets the same places on it.
  const auto& screen = ctx.Get<engine::Screen>();
  const engine::Vector2 at(step.x * static_cast<float>(screen.width()) /
                               static_cast<float>(engine::Screen::kHeadlessWidth),
                           step.y * static_cast<float>(screen.height()) /
                               static_cast<float>(engine::Screen::kHeadlessHeight));
  // The trace hears of touches when the input applies them (TraceTouch).
  switch (step.action) {
    case ScriptAction::Down:
    case ScriptAction::Tap:
      ctx.Get<engine::Input>().PointerDown(step.finger, at);
      break;
    case ScriptAction::Up:
      ctx.Get<engine::Input>().PointerUp(step.finger, at);
      break;
    case ScriptAction::Pause:
      RunEvents::Report(ctx, "pause");
      ctx.RaiseApplicationPause(true);
      break;
    case ScriptAction::Resume:
      RunEvents::Report(ctx, "resume");
      ctx.RaiseApplicationPause(false);
      break;
    case ScriptAction::FocusLost:
      RunEvents::Report(ctx, "focus_lost");
      ctx.RaiseApplicationFocus(false);
      break;
    case ScriptAction::FocusGained:
      RunEvents::Report(ctx, "focus_gained");
      ctx.RaiseApplicationFocus(true);
      break;
    case ScriptAction::Offline:
    case ScriptAction::Online: {
      const bool offline = step.action == ScriptAction::Offline;
      RunEvents::Report(ctx, offline ? "offline" : "online");
      ctx.Get<engine::Platform>().SetOffline(offline);
      break;
    }
    case ScriptAction::Quit:
      quitAsked_ = true;
      break;
    case ScriptAction::Kill:
      Kill();
      break;
  }
}

// The process dies as a killed game does: nothing is saved or flushed. Only
// the trace written so far is pushed out first, so the run can be read.
void GameRun::Kill() {
  RunEvents::Report(*context_, "kill");
  EmitWaiting();
  trace_.Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::raise(SIGKILL);
  std::_Exit(137);  // not reached: SIGKILL cannot be caught
}

void GameRun::StartAutoplay(const engine::ServiceOptions& services) {
  AutoplayPolicy policy;
  ParseAutoplayStyle(*options_.autoplay, policy.style);
  policy.videosPay = services.ads == engine::AdOutcome::Finished && !services.offline;
  summary_ = std::make_unique<PlaySummary>(*context_);
  autoPlayer_ = std::make_unique<AutoPlayer>(*context_, policy);
  progressOnTerminal_ = isatty(STDERR_FILENO) == 1;
}

// Levels done, the wallet and the running level's time, once a second of
// real time, over the line before.
void GameRun::ShowProgress(bool last) {
  if (!progressOnTerminal_ || !summary_) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const double wall = std::chrono::duration<double>(now).count();
  if (!last && progressShown_ >= 0.0 && wall - progressShown_ < 1.0) return;
  progressShown_ = wall;
  const std::string limit = options_.levels ? "/" + std::to_string(*options_.levels) : "";
  std::fprintf(stderr, "\rautoplay: levels %d%s, money %lld, level time %.0f s   %s",
               summary_->LevelsDone(), limit.c_str(), static_cast<long long>(summary_->Wallet()),
               summary_->OpenLevelSeconds(), last ? "\n" : "");
  std::fflush(stderr);
}

bool GameRun::FinishAutoplay(std::string& error) {
  if (!summary_) return true;
  ShowProgress(true);
  if (std::string why; !options_.summary.empty() &&
                       !engine::WriteFileReplacing(options_.summary, summary_->Json(), why)) {
    error = "could not write the summary '" + options_.summary + "': " + why;
    return false;
  }
  if (!stalled_.empty()) {
    error = "autoplay: " + stalled_;
    return false;
  }
  return true;
}

std::string GameRun::StopReason() const {
  const engine::Context& ctx = *context_;
  if (quitAsked_) return "quit";
  if (summary_ && options_.levels && summary_->LevelsDone() >= *options_.levels) return "levels";
  if (!stalled_.empty()) return "stalled";
  if (!host_->Running()) return engine::StopSignalReceived() != 0 ? "signal" : "closed";
  if (trace_.Failed()) return "trace";
  if (options_.frames && ctx.time().frameCount() >= *options_.frames) return "frames";
  if (options_.seconds && ctx.time().time() >= *options_.seconds - 1e-9) return "seconds";
  const bool limited = options_.frames || options_.seconds;
  // Input handed over but not applied yet keeps the run going.
  if (haveScript_ && !limited && player_->Finished() && PendingInput() == 0 &&
      ctx.time().unscaledTime() >= std::max(scriptEnd_, lastTouch_) + kSettleSeconds - 1e-9) {
    return "script";
  }
  return {};
}

std::size_t GameRun::PendingInput() const {
  const auto* input = context_->Find<engine::Input>();
  return input != nullptr ? input->pendingCount() : 0;
}

// Whether the frame about to run is the last one `--frames` allows.
bool GameRun::LastFrameAhead() const {
  return options_.frames && context_->time().frameCount() + 1 >= *options_.frames;
}

// The run is over: its last frame was captured, or one more frame is drawn
// to be captured.
bool GameRun::SaveScreenshot(std::string& error) {
  if (!captureAsked_) {
    context_->Get<engine::RenderSystem>().CaptureScreenshot(options_.screenshot);
    RunOneFrame();
  }
  if (context_->Get<engine::RenderSystem>().savedCaptures() > 0) return true;
  error = "could not save the screenshot '" + options_.screenshot + "'" +
          (lastError_.empty() ? std::string() : ": " + lastError_);
  return false;
}

bool GameRun::Run(std::string& error) {
  engine::Context& ctx = *context_;
  const bool capture = !options_.screenshot.empty();
  std::string reason;
  while ((reason = StopReason()).empty()) {
    player_->Advance(ctx.time().unscaledTime(), [this](const ScriptStep& s) { Deliver(s); });
    if (quitAsked_) break;
    if (autoPlayer_) {
      autoPlayer_->Step();
      stalled_ = summary_->Stalled(kStallSeconds);
      ShowProgress(false);
    }
    if (capture && LastFrameAhead()) {
      ctx.Get<engine::RenderSystem>().CaptureScreenshot(options_.screenshot);
      captureAsked_ = true;
    }
    RunOneFrame();
  }
  if (reason.empty()) reason = StopReason();
  if (capture && !SaveScreenshot(error)) return false;
  // A host that stopped (window closed, stop signal) raised the quit itself.
  if (host_->Running()) ctx.RaiseApplicationQuit();
  const std::int64_t frames = ctx.time().frameCount();
  // Script input the run ended before applying: steps not yet due and
  // events the input still held.
  const std::size_t dropped = player_->Remaining() + PendingInput();
  if (haveScript_ && dropped > 0) {
    RunEvents::Report(ctx, "quit", {{"frames", frames}, {"reason", reason}, {"dropped", dropped}});
  } else {
    RunEvents::Report(ctx, "quit", {{"frames", frames}, {"reason", reason}});
  }
  EmitWaiting();
  // Nothing after the quit: teardown reports stay out of the trace.
  ctx.Get<RunEvents>().Unsubscribe(readerId_);
  if (std::string why; !trace_.Close(why)) {
    error = "could not write the trace '" + options_.trace + "': " + why;
    return false;
  }
  if (!FinishAutoplay(error)) return false;
  if (narration_) {
    report_ = "towline: a short drive on scene " + std::to_string(sceneIndex_) + " (" +
              ctx.Get<engine::SceneManager>().activeSceneName() + ")\n" + narration_->Text();
  }
  return true;
}

}  // namespace towline::app
