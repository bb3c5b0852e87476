#!/usr/bin/env bash
# Runs every libFuzzer target of BUILD for SECONDS each under an RSS limit of RSS_MB. A crash or
# an out-of-memory report is reported and the run goes on to the next target; the exit code is 1
# when any target failed. Usage: scripts/fuzz.sh BUILD SECONDS RSS_MB [TARGET...]
set -u
build=${1:?build folder}
seconds=${2:-30}
rss=${3:-512}
shift 3 2>/dev/null || shift $#
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cd "$source_dir"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd fuzz && ls *Fuzz.cpp | sed 's/\.cpp$//')
fi
mkdir -p "$build/reports"
# A small quarantine, so the memory limit measures the target rather than the sanitizer's reserve.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}
failed=()
for f in "${targets[@]}"; do
  corpus="$build/corpus/$f"
  mkdir -p "$corpus"
  for s in $(awk -v t="$f" '$1 == t { for (i = 2; i <= NF; i++) print $i }' fuzz/seeds.txt); do
    if [ -d "$s" ]; then cp "$s"/* "$corpus"/; else cp "$s" "$corpus"/; fi
  done
  echo "== $f"
  log="$build/reports/$f.log"
  "$build/fuzz/$f" -max_total_time="$seconds" -rss_limit_mb="$rss" -artifact_prefix="$build/reports/$f-" \
    "$corpus" > "$log" 2>&1
  rc=$?
  tail -n 1 "$log"
  if [ $rc -ne 0 ]; then
    if grep -q "out-of-memory" "$log"; then why="out of memory (over $rss MB)"; else why="a crash"; fi
    echo "!! $f: $why; the report is $log, the input under $build/reports/$f-*"
    failed+=("$f")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean"
