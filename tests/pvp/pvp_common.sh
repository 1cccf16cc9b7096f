# Shared by the multiplayer shell tests (sourced): a work folder, processes ended by their pid
# (append each to pids), a failure that shows the tails of the logs, and the wait for a host's
# ROOM line. KEEP=1 keeps the work folder and its logs.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  if [ -n "${KEEP:-}" ]; then echo "logs in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do echo "== $f"; grep -v EnterFrame "$f" | tail -25; done
  exit 1
}
# wait_room LOG: prints the address of the first "ROOM ip:port" line in LOG (waits up to 60 s).
wait_room() {
  local room=""
  for _ in $(seq 600); do
    room=$(grep -m1 -o 'ROOM [0-9.]*:[0-9]*' "$1" 2>/dev/null | cut -d' ' -f2)
    [ -n "$room" ] && break
    sleep 0.1
  done
  echo "$room"
}
