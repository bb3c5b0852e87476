#!/usr/bin/env bash
# Starts the game from a build folder: in a window when there is a display, otherwise the
# headless demo, which the game says on its first line. Extra arguments go to the game.
set -euo pipefail
build=${1:-build}
shift || true
game="$build/src/app/pitlane"
if [ ! -x "$game" ]; then
  echo "play: $game is missing: build first (make play builds it)" >&2
  exit 1
fi
exec "$game" "$@"
