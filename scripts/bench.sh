#!/usr/bin/env bash
# Runs every benchmark program of the build PITLANE_BENCH_RUNS times (default 5), then prints
# one table of the figures they report (median and spread of the runs) and writes it as JSON to
# BUILD/bench.json, with the machine and its load average when the run began and ended. A run of
# every program also rewrites the figures of docs/performance.md from that file. Only the first
# run's own output is shown; the rest goes to bench-results/.
# Usage: scripts/bench.sh [BUILD] [NAME_bench...]
set -euo pipefail
build=${1:-build}
shift || true
runs=${PITLANE_BENCH_RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
found=0
files=()
all=1
[ $# -gt 0 ] && all=0
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load average at the start: $load_start on $(nproc) cores"
for exe in $(find "$build/bench" -maxdepth 2 -type f -executable -name '*_bench' | sort); do
  name=$(basename "$exe")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  found=1
  run=("$exe")
  # The window benchmarks need a display; Xvfb gives one with the software renderer.
  if [[ "$name" = render_bench || "$name" = startup_bench || "$name" = window_*_bench ]] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1280x720x24" "$exe")
  fi
  for i in $(seq 1 "$runs"); do
    echo "== $name (run $i of $runs)"
    figures="$out/$name.$i.jsonl"
    : >"$figures"
    files+=("$figures")
    if [ "$i" = 1 ]; then
      PITLANE_FIGURES="$(realpath "$figures")" "${run[@]}" --benchmark_min_time=0.2 | tee "$out/$name.$i.txt"
    else
      PITLANE_FIGURES="$(realpath "$figures")" "${run[@]}" --benchmark_min_time=0.2 >"$out/$name.$i.txt"
    fi
  done
done
[ "$found" = 1 ] || { echo "no benchmark programs were built" >&2; exit 1; }
load_end=$(cut -d' ' -f1-3 /proc/loadavg)
MACHINE_DATE="$(date -u '+%Y-%m-%d %H:%M UTC')" \
MACHINE_COMMIT="$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)" \
MACHINE_CORES="$(nproc)" \
MACHINE_CPU="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs || true)" \
MACHINE_BUILD="$(grep -m1 '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt" 2>/dev/null | cut -d= -f2 || true)" \
MACHINE_LOAD_START="$load_start" MACHINE_LOAD_END="$load_end" \
  python3 -c 'import json, os, sys
keys = ["date", "commit", "cores", "cpu", "build", "load_start", "load_end"]
json.dump({k: os.environ["MACHINE_" + k.upper()] for k in keys}, open(sys.argv[1], "w"))' "$out/machine.json"
echo
python3 "$here/bench_table.py" --machine "$out/machine.json" "$build/bench.json" "${files[@]}"
if [ "$all" = 1 ]; then
  python3 "$here/bench_table.py" --doc "$here/../docs/performance.md" "$build/bench.json"
  echo "docs/performance.md: its figures rewritten from $build/bench.json"
fi
echo "figures in $build/bench.json, program output in $out/"
