// The game binary: a window when a display is there, headless otherwise or
// with --headless. See apps/play/GameRun.h for the headless interface.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/play/GameRun.h"
#include "apps/runner/Options.h"

namespace {

int Fail(const std::string& reason) {
  std::fflush(stdout);
  std::fprintf(stderr, "towline: %s\n", reason.c_str());
  return 2;
}

bool DisplayThere() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  towline::app::Options options;
  std::string error;
  if (!towline::app::ParseOptions(args, options, error)) return Fail(error);
  if (options.help) {
    std::fputs(towline::app::UsageText().c_str(), stdout);
    return 0;
  }
  towline::app::GameRun run(options);
  if (!run.Prepare(!options.headless && DisplayThere(), error)) return Fail(error);
  if (!run.Run(error)) return Fail(error);
  if (run.IsDemonstration()) std::fputs(run.Report().c_str(), stdout);
  return 0;
}
