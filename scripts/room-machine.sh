#!/usr/bin/env bash
# A whole machine of room servers: a private redis-server on a Unix socket and one
# pitlane-server a core, each pinned to its core, on consecutive ports, all sharing the lobby.
# Ctrl-C (or SIGTERM) stops them all; the machine's own Redis service is never touched.
#   scripts/room-machine.sh [BUILD_DIR] [SERVERS] [HOST] [FIRST_PORT] [PUBLIC_HOST]
# SERVERS defaults to the cores of the machine, HOST to 0.0.0.0, FIRST_PORT to 47800 and
# PUBLIC_HOST (the address the games reach, which the servers hand to each other) to HOST, or
# to this machine's first address when HOST is 0.0.0.0.
set -euo pipefail
build=${1:-build}
count=${2:-$(nproc)}
host=${3:-0.0.0.0}
first=${4:-47800}
public=${5:-}
server="$build/server/pitlane-server"
[[ -x "$server" ]] || { echo "room-machine: $server is not built (make build)" >&2; exit 2; }
if [[ -z "$public" ]]; then
  if [[ "$host" == "0.0.0.0" ]]; then public=$(hostname -I 2>/dev/null | awk '{print $1}'); fi
  public=${public:-$host}
fi
cores=$(nproc)

source "$(dirname "$0")/private-redis.sh"
start_private_redis room-machine

for i in $(seq 0 $((count - 1))); do
  port=$((first + i))
  # Each server polls its socket alone; on its own core it does not wait behind the others.
  taskset -c $((i % cores)) "$server" --host "$host" --port "$port" --public-address "$public:$port" \
    --max-peers 4095 --max-rooms 4096 --directory "unix://$socket" >"$dir/server-$i.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q "listening on" "$dir/server-$i.log" 2>/dev/null && break; sleep 0.05; done
  grep -q "listening on" "$dir/server-$i.log" || { echo "room-machine: server $i did not start, see $dir/server-$i.log" >&2; exit 1; }
  echo "room-machine: server $i on core $((i % cores)), $public:$port"
done
echo "room-machine: $count servers; games name one with PITLANE_ROOM_SERVER=$public:PORT (spread them"
echo "room-machine: over the ports); logs in $dir; Ctrl-C stops everything"
wait
