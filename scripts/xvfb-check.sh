#!/usr/bin/env bash
# Window check: starts the game under Xvfb on a fresh data folder, lets the garage run a few
# frames and takes a screenshot through the automation. Fails when the game exits with an error,
# is not in the garage, writes an error line, or the picture is blank or one colour.
#   scripts/xvfb-check.sh [BUILD_DIR]      (default: build; needs -DPITLANE_RENDER=ON)
set -euo pipefail
build=${1:-build}
game="$build/src/app/pitlane"
check="$build/tests/render/png_check"
for exe in "$game" "$check"; do
  [ -x "$exe" ] || { echo "xvfb-check: $exe is not built (configure with -DPITLANE_RENDER=ON)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY
shot="$work/garage.png"
printf 'frames 90\nscene\nscreenshot %s\nframes 2\n' "$shot" >"$work/script"

status=0
timeout 600 bash "$(dirname "$0")/with-xvfb.sh" \
  "$game" --data-dir "$work/data" --script "$work/script" >"$work/out" 2>"$work/err" || status=$?

fail() {
  echo "xvfb-check: $1" >&2
  echo "--- output" >&2; cat "$work/out" >&2
  echo "--- errors" >&2; tail -n 40 "$work/err" >&2
  exit 1
}
[ "$status" = 0 ] || fail "the game exited with status $status"
grep -q '"scene":"Garage"' "$work/out" || fail "the game did not start in the garage"
# Any error line fails the check.
errors=$(grep -iE '^\[error\]|running headless' "$work/err" || true)
if [ -n "$errors" ]; then
  fail "the game wrote an error line or ran without its window: $(printf '%s\n' "$errors" | head -n 3)"
fi
[ -s "$shot" ] || fail "no screenshot was written"
"$check" "$shot" || fail "the screenshot is blank or one colour"

mkdir -p "$build/xvfb-check"
cp "$shot" "$build/xvfb-check/garage.png"
echo "xvfb-check: ok, the garage screenshot is in $build/xvfb-check/garage.png"
