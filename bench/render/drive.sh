#!/usr/bin/env bash
# Frames per second of the drive scene with 500 extra boxes in windows of
# 540 x 960 and 1080 x 1920 on Mesa's software renderer, on an X server of
# its own (tall enough for the larger window):
# bench/render/drive.sh [build dir] [benchmark flags]
set -euo pipefail
build=${1:-build/default}
shift || true
exec xvfb-run -a -s "-screen 0 1280x2048x24" \
  env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy TOWLINE_FPS_UNLIMITED=1 \
  "${build}/apps/bench_drive_scene" "$@"
