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
command -v redis-server >/dev/null || { echo "room-cluster: redis-server is missing (make deps)" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/pl-room-cluster.XXXXXX")
pids=()
stop() {
  trap - INT TERM EXIT
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap stop INT TERM EXIT

redis-server --port 0 --unixsocket "$dir/redis.sock" --unixsocketperm 700 --save "" --appendonly no \
  --dir "$dir" --logfile "$dir/redis.log" --daemonize no &
pids+=($!)
for _ in $(seq 100); do [[ -S "$dir/redis.sock" ]] && break; sleep 0.05; done
[[ -S "$dir/redis.sock" ]] || { echo "room-cluster: redis-server did not start, see $dir/redis.log" >&2; exit 1; }
echo "room-cluster: Redis on unix://$dir/redis.sock"

for i in $(seq "$count"); do
  "$server" --port 0 --directory "unix://$dir/redis.sock" --lease-seconds "$lease" >"$dir/server-$i.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q "listening on" "$dir/server-$i.log" 2>/dev/null && break; sleep 0.05; done
  address=$(sed -n 's/^pitlane-server: listening on //p' "$dir/server-$i.log")
  echo "room-cluster: server $i (pid ${pids[-1]}) on $address  ->  PITLANE_ROOM_SERVER=$address build/src/app/pitlane"
done
echo "room-cluster: logs in $dir; Ctrl-C stops everything"
wait
