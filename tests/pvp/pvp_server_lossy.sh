#!/usr/bin/env bash
# The dedicated server and three players on loopback, each player losing 20 % of its lockstep
# datagrams each way and holding back 20 % behind the next: a short timed game that the server's
# --seed, --mode and --time-limit set up. Every player must end cleanly with the same final line,
# and arena-run must reproduce the recorded game's hash. Every process is ended by its pid; every
# wait has a limit that only catches a hang.
set -uo pipefail
vermio=$1 server=$2 arena_run=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"  # KEEP=1 keeps the logs
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.log; do echo "== $f"; grep -v EnterFrame "$f" | tail -25; done; exit 1; }

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
seed=4243 limit=15
"$server" --bind 127.0.0.1 --mode timed --time-limit $limit --seed $seed --min-players 3 \
  >"$work/server.out" 2>"$work/server.log" &
pids+=($!)
server_pid=$!
room=""
for _ in $(seq 300); do
  room=$(grep -m1 -o 'ROOM [0-9.]*:[0-9]*' "$work/server.out" 2>/dev/null | cut -d' ' -f2)
  [ -n "$room" ] && break
  sleep 0.1
done
[ -n "$room" ] || fail "the server printed no ROOM line"

players=()
for i in 1 2 3; do
  record=()
  [ $i = 1 ] && record=(--record "$work/p1.rec")
  # Each player its own loss pattern (the seed after the percentages).
  timeout 120 "$vermio" --headless --join "$room" --ready --bind 127.0.0.1 --data-dir "$work/d$i" \
    --debug-link 20,20,$i "${record[@]}" >"$work/p$i.log" 2>&1 &
  pids+=($!)
  players+=($!)
done
for i in 0 1 2; do
  wait "${players[$i]}"
  rc=$?
  [ $rc -eq 0 ] || fail "player $((i + 1)) exited with $rc"
done

lines=$(grep -ho 'PVP final frame [0-9]* hash [0-9a-f]*' "$work"/p[123].log)
[ "$(echo "$lines" | wc -l)" -eq 3 ] || fail "not every player printed its final line: '$lines'"
[ "$(echo "$lines" | sort -u | wc -l)" -eq 1 ] || fail "different ends: $(echo "$lines" | tr '\n' ';')"
line=$(echo "$lines" | head -1)
frames=$(echo "$line" | awk '{print $4}')
hash=$(echo "$line" | awk '{print $6}')
# The timed game ran to its end (the clock shows 0 during its last second).
[ "$frames" -ge $(((limit - 1) * 50)) ] || fail "the timed game ended after only $frames frames"
# The players play the server's game: its mode, seed and time limit came with the start record.
grep -q 'PVPGame::StartGame() param:.*mode="3" randSeed="'$seed'" limitedTime="'$limit'"' "$work/p2.log" ||
  fail "the start record did not carry the server's mode, seed and time limit"
replay=$("$arena_run" --mode 3 --seed $seed --frames "$frames" --step-all --fps 0 --hash-every 0 \
  --script "$work/p1.rec" --expect "$hash" 2>/dev/null) || fail "arena-run replay: '$replay', expected $hash"

kill -TERM "$server_pid"
wait "$server_pid"
rc=$?
[ $rc -eq 0 ] || fail "the server exited with $rc"
echo "$line (3 players, 20 % loss and 20 % reordering each); replay: $replay"
