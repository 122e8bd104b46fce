// The game binary: a window when a display is there, headless otherwise or
// with --headless. See apps/play/GameRun.h for the headless interface.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "apps/runner/Options.h"
#include "engine/core/StopSignal.h"
#include "engine/data/KeyValueStore.h"
#include "engine/window/WindowHost.h"
#include "game/DataCheck.h"

namespace {

int Fail(const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "towline: %s\n", reason.c_str());
  return 2;
}

// One line on how a run that was to have a window goes.
void SayHowItRuns(const towline::app::GameRun& run) {
  if (!run.IsHeadless()) {
    std::printf("%s\n", towline::app::ControlsText().c_str());
    std::fflush(stdout);
    return;
  }
  const std::string& why = run.WindowFailure();
  if (why.rfind("no display", 0) == 0) {
    std::fputs("no display: running headless; --headless silences this, xvfb-run gives a window\n",
               stderr);
  } else {
    std::fprintf(stderr, "no window (%s): running headless; --headless silences this\n",
                 why.c_str());
  }
}

// The game's data check, in a context of its own with the log kept off the
// terminal: the one line that matters is the fault.
int CheckData() {
  engine::Context context;
  context.log().SetStderr(false);
  context.log().SetCapture(true);
  const std::string fault = towline::CheckGameData(context);
  if (!fault.empty()) return Fail(fault);
  std::puts("towline: the data check found no fault");
  return 0;
}

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  towline::app::UseTowlineAssets();
  towline::app::Options options;
  std::string error;
  if (!towline::app::ParseOptions(args, options, error)) return Fail(error);
  if (options.help) {
    std::fputs(towline::app::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.checkData) return CheckData();
  if (!options.dataDir.empty()) {
    const std::string why = engine::DataDirectoryProblem(options.dataDir);
    if (!why.empty()) return Fail("--data-dir " + why);
  }
  const bool window = !options.headless;
  // Leak checkers report at exit, when a closed window has already unloaded
  // the GL drivers whose leaks tests/lsan.supp names; keeping them loaded
  // costs a process that ends anyway nothing.
  if (window) engine::KeepVideoDriversLoaded();
  towline::app::GameRun run(options);
  if (!run.Prepare(window, error)) return Fail(error);
  if (window) SayHowItRuns(run);
  if (!run.Run(error)) return Fail(error);
  if (run.IsDemonstration()) std::fputs(run.Report().c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::InstallStopSignalHandlers();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  } catch (const std::exception& e) {
    return Fail(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    return Fail("unexpected failure");
  }
}
