# Sourced by the room scripts: a temporary folder with a private redis-server on a Unix socket
# in it, and a stop that ends every process in `pids` and removes the folder. The machine's own
# Redis service is never touched.
#   start_private_redis NAME   sets dir and socket, appends the Redis pid to pids
pids=()
stop() {
  trap - INT TERM EXIT
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [[ -n "${dir:-}" ]] && rm -rf "$dir"
}
start_private_redis() {
  local name=$1
  command -v redis-server >/dev/null || { echo "$name: redis-server is missing (make deps)" >&2; exit 2; }
  dir=$(mktemp -d "${TMPDIR:-/tmp}/pl-$name.XXXXXX")
  trap stop INT TERM EXIT
  socket="$dir/redis.sock"
  redis-server --port 0 --unixsocket "$socket" --unixsocketperm 700 --save "" --appendonly no \
    --dir "$dir" --logfile "$dir/redis.log" --daemonize no &
  pids+=($!)
  for _ in $(seq 100); do [[ -S "$socket" ]] && break; sleep 0.05; done
  [[ -S "$socket" ]] || { echo "$name: redis-server did not start, see $dir/redis.log" >&2; exit 1; }
  echo "$name: Redis on unix://$socket"
}
