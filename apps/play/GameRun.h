// One run of the game, in a window or headless, as the options ask.
//
// - The run loads its first scene (`--scene`, else the default scene), hands
//   the services their options, replays the input script and writes the
//   trace. Every trace record is also kept in memory when asked (tests).
// - Script steps are handed to the input (pointer steps) or raised on the
//   context (pause, focus, quit) before the frame whose start time reaches
//   them. Their positions are on the 1080 x 1920 headless screen; in a
//   window they are scaled to the window's drawable size.
// - Every touch the input applies, scripted or from the window's pointer,
//   is traced in the frame that applies it, its position scaled back to the
//   1080 x 1920 reference ("space": "1080x1920"). A down for a finger
//   already down or an up for one not down changes nothing and is not
//   traced. A script run without a limit does not end while the input still
//   holds events it was handed; a run that ends before applying its script
//   says how many steps and events it dropped ("dropped" in "quit").
// - The trace is the run's events (game/foundation/RunEvents.h), each with
//   the frame that saw it: the runner's own ("start", touches, the script's
//   pause and focus steps, "quit") and every one the game reports. One
//   reported between frames (a script step, a pause raised by the host, the
//   first scene's load) belongs to the frame after it. docs/trace.md lists
//   them.
// - A script's "kill" step ends the process with SIGKILL after writing
//   "kill" and flushing the trace: nothing is saved, no quit is raised.
// - It ends after `--frames` frames or `--seconds` seconds of game time
//   (the first reached), at a script's "quit" step, one second after the
//   script's last step and last applied touch when neither limit is given,
//   when the window closes, or at a stop signal (SIGTERM, SIGINT: a quit
//   with the reason "signal"). A trace write that fails (a full disk) ends
//   it with an error.
// - With `--clock TIME` the context's wall clock reads TIME plus the game
//   seconds run (unscaled), so stored points in time follow the run.
// - A remote settings document given without a delay is in place before the
//   first scene loads, so its objects read it when they are created.
// - The first scene: `--scene` by index or name, else the boot scene, the
//   game scene or the drive scene, the first that is in the build list. An
//   empty (null) slot of the list is an error ("is not built yet").
// - A window run is paced to the game's frame-rate target unless
//   `--fps-unlimited` or TOWLINE_FPS_UNLIMITED lifts the cap.
// - In a window the interface layer draws the canvases, the debug GUI and
//   the services' overlay: the info pop-up, and every ad on the stand-in
//   panel unless `--ads` or `--offline` decides them. A layer that cannot
//   start leaves the scene drawn without them, with a warning.
// - With `--screenshot` the run needs a window (Prepare fails headless). Its
//   last frame is saved: with `--frames N` the capture is asked for before
//   frame N; a run that ends any other way (seconds, script, quit) draws one
//   more frame for it. With no limit and no script it ends after one frame.
//   A capture that wrote no file fails the run; the file is replaced only
//   once the new one is complete, and a path that is not a regular file is
//   refused before the run.
// - With `--autoplay` the game plays itself (game/testing/AutoPlayer.h):
//   the clock starts at 2026-01-01T00:00:00Z unless `--clock` is given, ads
//   finish unless `--ads` or `--offline` say otherwise, and the run ends
//   after `--levels` finished levels (quit reason "levels"). `--summary`
//   writes the played levels' account at the end (also after a stop signal
//   or a closed window). A level still running 900 game seconds after its
//   load fails the run, naming it. With standard error a terminal a
//   progress line is redrawn there once a second.
// - Headless with no limit and no script, it plays a short demonstration
//   (hold, release, tap) and prints what happened (the game's account of
//   the drive).
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/runner/InputScript.h"
#include "apps/runner/Options.h"
#include "apps/runner/Trace.h"
#include "engine/core/Context.h"
#include "engine/core/Host.h"

namespace engine {
class InterfaceLayer;
struct ServiceOptions;
struct Touch;
}  // namespace engine

namespace towline {
class AutoPlayer;
class DriveNarration;
class PlaySummary;
struct RunEvent;
}  // namespace towline

namespace towline::app {

// The binary's asset root, for every context made from now on: the first
// that exists of $TOWLINE_SOURCE_DIR/assets, "assets" beside the binary and
// the source tree's assets, else "assets" in the working directory. Called
// once at start-up.
void UseTowlineAssets();

class GameRun {
 public:
  explicit GameRun(Options options);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // Keeps every trace record in memory (before Prepare).
  void KeepRecords(bool on) { keepRecords_ = on; }
  // Opens a window when `window` is set and one can be had, else runs
  // headless; reads the script, opens the trace, loads the scene. False
  // with the reason in `error`.
  bool Prepare(bool window, std::string& error);
  // Replaces the script's steps (tests place taps on objects they see).
  void SetSteps(std::vector<ScriptStep> steps);
  // Runs to the end; false with the reason in `error`.
  bool Run(std::string& error);

  engine::Context& context() { return *context_; }
  // The host Prepare made (tools that run frames themselves).
  engine::Host& host() { return *host_; }
  bool IsHeadless() const { return host_ == nullptr || host_->IsHeadless(); }
  bool IsDemonstration() const { return demonstration_; }
  const std::vector<nlohmann::json>& Records() const { return records_; }
  // What a demonstration printed.
  const std::string& Report() const { return report_; }
  int SceneIndex() const { return sceneIndex_; }
  // Why a window was asked for and not opened (empty otherwise); a reason
  // starting "no display" means there is none to open one on.
  const std::string& WindowFailure() const { return windowFailure_; }

 private:
  void Read(const RunEvent& e);
  void Emit(const std::string& ev, nlohmann::json fields);
  void EmitWaiting();
  void RunOneFrame();
  void TraceTouch(const engine::Touch& touch);
  bool PickScene(std::string& error);
  void Deliver(const ScriptStep& step);
  [[noreturn]] void Kill();
  std::string StopReason() const;
  std::size_t PendingInput() const;
  bool LastFrameAhead() const;
  bool SaveScreenshot(std::string& error);
  void StartAutoplay(const engine::ServiceOptions& services);
  bool FinishAutoplay(std::string& error);
  void ShowProgress(bool last);

  Options options_;
  std::unique_ptr<engine::Context> context_;
  std::unique_ptr<engine::Host> host_;
  // The canvases, debug GUI and services' overlay in a window.
  std::unique_ptr<engine::InterfaceLayer> interface_;
  Trace trace_;
  bool keepRecords_ = false;
  std::vector<nlohmann::json> records_;
  // Events reported between frames, for the next frame.
  std::vector<std::pair<std::string, nlohmann::json>> waiting_;
  bool inFrame_ = false;
  int frameHook_ = 0;
  std::uint64_t readerId_ = 0;
  std::unique_ptr<DriveNarration> narration_;
  std::unique_ptr<AutoPlayer> autoPlayer_;
  std::unique_ptr<PlaySummary> summary_;
  std::string stalled_;
  double progressShown_ = -1.0;
  bool progressOnTerminal_ = false;
  std::unique_ptr<ScriptPlayer> player_;
  double scriptEnd_ = 0.0;
  // Real time of the last touch the input applied.
  double lastTouch_ = 0.0;
  std::string windowFailure_;
  bool haveScript_ = false;
  bool demonstration_ = false;
  bool quitAsked_ = false;
  bool captureAsked_ = false;
  int sceneIndex_ = -1;
  std::string lastError_;
  std::string report_;
};

}  // namespace towline::app
