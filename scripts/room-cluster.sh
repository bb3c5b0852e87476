#!/usr/bin/env bash
# Starts a private redis-server on a Unix socket and N pitlane-server programs that share its
# lobby, on free ports of 127.0.0.1; Ctrl-C stops them all. The machine's own Redis service is
# never touched.
#   scripts/room-cluster.sh [BUILD_DIR] [SERVERS] [LEASE_SECONDS]
set -euo pipefail
build=${1:-build}
count=${2:-3}
lease=${3:-10}
server="$build/server/pitlane-server"
[[ -x "$server" ]] || { echo "room-cluster: $server is not built (make build)" >&2; exit 2; }

source "$(dirname "$0")/private-redis.sh"
start_private_redis room-cluster

for i in $(seq "$count"); do
  "$server" --port 0 --directory "unix://$socket" --lease-seconds "$lease" >"$dir/server-$i.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q "listening on" "$dir/server-$i.log" 2>/dev/null && break; sleep 0.05; done
  address=$(sed -n 's/^pitlane-server: listening on //p' "$dir/server-$i.log")
  echo "room-cluster: server $i (pid ${pids[-1]}) on $address  ->  PITLANE_ROOM_SERVER=$address build/src/app/pitlane"
done
echo "room-cluster: logs in $dir; Ctrl-C stops everything"
wait
