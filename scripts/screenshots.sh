#!/usr/bin/env bash
# Writes the fixed set of screenshots in docs/screenshots/ from a build folder, on a private
# Xvfb display, with a throwaway data folder (a fresh player: 10,000 in the wallet, car 0 owned).
#   scripts/screenshots.sh [BUILD] [OUT]
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
game="$build/src/app/pitlane"
[ -x "$game" ] || { echo "screenshots: $game is missing: build first (make screenshots builds it)" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shot() { echo "screenshot $out/$1.png"; }
{
  echo "frames 40"
  shot garage
  echo "press RightArrow"; echo "frames 40"
  shot garage-for-sale
  echo "press LeftArrow"; echo "frames 5"
  echo "press RimsButton"; echo "frames 50"
  shot garage-rims
  echo "press RimsButton"; echo "frames 40"
  echo "press EngineButton"; echo "frames 20"
  shot garage-engine
  echo "press EngineButton"; echo "frames 5"
  echo "press PaintButton"; echo "frames 20"
  shot garage-paint
  echo "press PaintButton"; echo "frames 5"
  echo "call UIController ShowCanvas 1"; echo "frames 10"
  shot garage-steering
  echo "call UIController ShowCanvas 2"; echo "frames 10"
  shot garage-about
  echo "call UIController ShowCanvas 0"; echo "frames 5"

  echo "load CityMap"; echo "frames 30"
  echo "key down up"; echo "wait 3"; echo "key up up"; echo "frames 10"
  shot city-map
  echo "load DesertMap"; echo "frames 30"
  echo "key down up"; echo "wait 3"; echo "key up up"; echo "frames 10"
  shot desert-map

  echo "load WinterCircuit"; echo "wait 8"
  echo "key down up"; echo "wait 5"
  shot winter-circuit-race
  echo "key up up"

  echo "load MountainTimeAttack"; echo "wait 4"
  echo "key down up"; echo "wait 5"
  shot mountain-time-attack-race
  echo "key up up"
  # The results of a run the computer driver really drives to the finish (about 33 s).
  echo "load MountainTimeAttack"; echo "frames 2"
  echo "call SpawnSinglePlayer Autopilot"; echo "wait 45"
  shot results

  echo "load OnlineMap"; echo "frames 60"
  shot online-map

  echo "load CarLineup"; echo "frames 5"
  shot cars
} > "$work/script.txt"

# A 19.5:9 phone's shape: the garage and the circuit race mid-race.
{
  echo "frames 40"
  shot garage-wide
  echo "load WinterCircuit"; echo "wait 8"
  echo "key down up"; echo "wait 5"
  shot winter-circuit-race-wide
  echo "key up up"
} > "$work/wide.txt"

run() {
  "$here/with-xvfb.sh" "$game" --data-dir "$work/$1" --seed 7 --dt 0.0333 "${@:3}" --script "$work/$2" > "$work/run.log" 2>&1 || {
    tail -20 "$work/run.log" >&2
    echo "screenshots: the game stopped before the last picture" >&2
    exit 1
  }
}
run data script.txt
run wide-data wide.txt --window 1560x720
ls "$out"/*.png | sed "s|^$PWD/||"
