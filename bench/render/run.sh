#!/usr/bin/env bash
# Runs the render benchmark in windows up to 1080 x 1920 on an X server of
# its own, with Mesa's software renderer:
# bench/render/run.sh [build dir] [benchmark flags]
set -euo pipefail
build=${1:-build/default}
shift || true
exec xvfb-run -a -s "-screen 0 1280x2048x24" \
  env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy TOWLINE_FPS_UNLIMITED=1 \
  "${build}/bench/render/bench_render" "$@"
