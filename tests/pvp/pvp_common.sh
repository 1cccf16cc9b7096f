# Shared by the multiplayer shell tests (sourced): a work folder, processes ended by their pid
# (append each to pids), a failure that shows the tails of the logs, the wait for a host's
# ROOM line and the end of a host and a joiner. KEEP=1 keeps the work folder and its logs.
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
# wait_pair HOST JOINER: waits for both pids, which must exit 0, and sets line_a and line_b to
# the final lines of a.log (the host's) and b.log (the joiner's); the host's must be there.
wait_pair() {
  local rc_a rc_b
  wait "$2"; rc_b=$?
  wait "$1"; rc_a=$?
  [ $rc_a -eq 0 ] || fail "the host exited with $rc_a"
  [ $rc_b -eq 0 ] || fail "the joiner exited with $rc_b"
  line_a=$(grep -o 'PVP final frame [0-9]* hash [0-9a-f]*' "$work/a.log")
  line_b=$(grep -o 'PVP final frame [0-9]* hash [0-9a-f]*' "$work/b.log")
  [ -n "$line_a" ] || fail "no final line from the host"
}
