#!/usr/bin/env bash
# Balance runs: K autoplay runs of N levels with seeds 1..K, side by side,
# then one table row per level of the run: its scene, the median seconds,
# the mean cars hooked and lost, the mean money earned and the share of wins.
#
#   tools/balance.sh [-k K] [-n LEVELS] [-j JOBS] [-b BINARY] [-- towline options]
#
# Options after "--" go to every run (--autoplay greedy, --remote-settings
# FILE, --ads skipped ...); comparing two settings documents is two calls.
# Each run has a fresh data folder of its own, so runs share nothing.
set -euo pipefail

runs=8
levels=10
jobs=$(nproc)
binary=build/default/apps/towline
while [[ $# -gt 0 ]]; do
  case "$1" in
    -k) runs=$2; shift 2 ;;
    -n) levels=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -b) binary=$2; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "balance: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
extra=("$@")
style=(--autoplay)
for arg in "${extra[@]}"; do
  [[ "$arg" == --autoplay* ]] && style=()
done
[[ -x "$binary" ]] || { echo "balance: no towline binary at '$binary' (-b)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local seed=$1
  mkdir -p "$work/$seed"
  if ! "$binary" --headless "${style[@]}" "${extra[@]}" --levels "$levels" --seed "$seed" \
      --data-dir "$work/$seed/data" --summary "$work/$seed/summary.json" \
      >/dev/null 2>"$work/$seed/err.txt"; then
    echo "balance: seed $seed failed: $(tail -n 1 "$work/$seed/err.txt")" >&2
  fi
}

running=0
for ((seed = 1; seed <= runs; seed++)); do
  run_one "$seed" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

# The summary writes one level per line in a fixed layout:
#   {"index": 1, "scene": 3, "sceneName": "level_01", ..., "seconds": 43.250, ...}
cat "$work"/*/summary.json 2>/dev/null | awk -v runs="$runs" '
  function field(line, key,    m) {
    if (match(line, "\"" key "\": (\"[^\"]*\"|-?[0-9.]+)")) {
      m = substr(line, RSTART + length(key) + 4, RLENGTH - length(key) - 4)
      gsub(/"/, "", m)
      return m
    }
    return ""
  }
  /"levels": \[/ { k = 0; next }
  /"index":/ {
    k++
    n[k]++
    scene[k] = field($0, "sceneName")
    secs[k, n[k]] = field($0, "seconds") + 0
    hooked[k] += field($0, "hooked")
    lost[k] += field($0, "lost")
    earned[k] += field($0, "earned")
    if (field($0, "result") == "win") wins[k]++
    if (k > last) last = k
  }
  END {
    printf "%-5s %-14s %5s %9s %7s %6s %9s %6s\n", "level", "scene", "runs", "median_s", "hooked", "lost", "earned", "wins"
    for (k = 1; k <= last; k++) {
      m = n[k]
      for (i = 1; i <= m; i++) v[i] = secs[k, i]
      for (i = 2; i <= m; i++) { x = v[i]; j = i - 1; while (j > 0 && v[j] > x) { v[j + 1] = v[j]; j-- } v[j + 1] = x }
      median = (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
      printf "%-5d %-14s %5d %9.1f %7.2f %6.2f %9.0f %5.0f%%\n", k, scene[k], m, median, hooked[k] / m, lost[k] / m, earned[k] / m, 100 * wins[k] / m
    }
    if (last == 0) { print "balance: no run finished a level" > "/dev/stderr"; exit 1 }
  }'
