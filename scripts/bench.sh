#!/usr/bin/env bash
# Runs every benchmark program of the build and prints its table; figures go to docs/performance.md.
set -euo pipefail
build=${1:-build}
out="$build/bench-results"
mkdir -p "$out"
found=0
for exe in $(find "$build/bench" -maxdepth 2 -type f -executable -name '*_bench' | sort); do
  found=1
  name=$(basename "$exe")
  echo "== $name"
  run=("$exe")
  # The window benchmarks need a display; Xvfb gives one with the software renderer.
  if [ "$name" = render_bench ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    run=(xvfb-run -a -s "-screen 0 1280x720x24" "$exe")
  fi
  "${run[@]}" --benchmark_min_time=0.2 --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
[ "$found" = 1 ] || { echo "no benchmark programs were built" >&2; exit 1; }
echo "results in $out/"
