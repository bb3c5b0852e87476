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
  "$exe" --benchmark_min_time=0.2 --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
[ "$found" = 1 ] || { echo "no benchmark programs were built" >&2; exit 1; }
echo "results in $out/"
