#!/usr/bin/env bash
# Runs every benchmark program of the build PITLANE_BENCH_RUNS times (default 5), then prints
# one table of the figures they report (median and spread of the runs) and writes it as JSON to
# BUILD/bench.json. Only the first run's own output is shown; the rest goes to bench-results/.
# Usage: scripts/bench.sh [BUILD] [NAME_bench...]
set -euo pipefail
build=${1:-build}
shift || true
runs=${PITLANE_BENCH_RUNS:-5}
out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"
found=0
files=()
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
echo
python3 "$(dirname "$0")/bench_table.py" "$build/bench.json" "${files[@]}"
echo "figures in $build/bench.json, program output in $out/"
