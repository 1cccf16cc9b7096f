#!/usr/bin/env bash
# Two computers on loopback: a host and a joiner (separate data folders) play a time-limited
# game with scripted steering and boosts; both must end cleanly with the same final line, and
# arena-run and vermio --replay must reproduce the recorded game's hash. With "desync", the
# joiner changes its own arena on purpose: both players must detect it in the same frame and
# write a script whose arena-run hashes show where the two arenas parted. Every process is
# ended by its pid; every wait has a limit that only catches a hang.
set -uo pipefail
vermio=$1 arena_run=$2 dir=$3 case=${4:-play}
source "$(dirname "${BASH_SOURCE[0]}")/pvp_common.sh"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# A small offscreen window on the fixed frame clock: the scripts' waits are real seconds.
common=(--window 320x180 --fixed-fps 60 --bind 127.0.0.1 --ready)
extra_join=()
[ "$case" = desync ] && extra_join=(--debug-perturb 100 --desync-dir "$work/desync-b")

timeout 120 "$vermio" "${common[@]}" --host --mode timed --time-limit 20 --game-seed 4242 \
  --data-dir "$work/a" --record "$work/a.rec" --desync-dir "$work/desync-a" --script "$dir/steer_a.txt" \
  >"$work/a.log" 2>&1 &
pids+=($!)
host=$!
room=$(wait_room "$work/a.log")
[ -n "$room" ] || fail "the host printed no ROOM line"

timeout 120 "$vermio" "${common[@]}" --join "$room" --data-dir "$work/b" --record "$work/b.rec" \
  --script "$dir/steer_b.txt" "${extra_join[@]}" >"$work/b.log" 2>&1 &
pids+=($!)
joiner=$!
wait_pair "$host" "$joiner"

if [ "$case" = play ]; then
  [ "$line_a" = "$line_b" ] || fail "different ends: host '$line_a', joiner '$line_b'"
  # Both players really played: the record holds steering and boosts of both.
  for p in 1 2; do
    grep -qE "^[0-9]+ 11 [-0-9.e]+ $p\$" "$work/a.rec" || fail "no steering of player $p in the record"
    grep -qE "^[0-9]+ 1 6 $p\$" "$work/a.rec" || fail "no boost of player $p in the record"
  done
  frames=$(echo "$line_a" | awk '{print $4}')
  hash=$(echo "$line_a" | awk '{print $6}')
  [ "$frames" -ge 900 ] || fail "the timed game ended after only $frames frames"
  replay=$("$arena_run" --mode 3 --seed 4242 --frames "$frames" --step-all --fps 0 --hash-every 0 \
    --script "$work/a.rec" --expect "$hash" 2>/dev/null) || fail "arena-run replay: '$replay', expected $hash"
  # vermio --replay plays the record back with the real views and ends on the same line; the
  # arena steps 50 times a second, the headless clock renders 60 frames.
  shown=$(timeout 120 "$vermio" --headless --replay "$work/a.rec" --frames $((frames * 6 / 5 + 120)) 2>&1 |
    grep -o 'PVP final frame [0-9]* hash [0-9a-f]*')
  [ "$shown" = "$line_a" ] || fail "vermio --replay: '$shown', recorded '$line_a'"
  # What is not a record is refused with a reason.
  "$vermio" --headless --replay "$work/missing.rec" --frames 5 >"$work/bad.log" 2>&1 && fail "a missing record was played"
  grep -q 'cannot read' "$work/bad.log" || fail "no reason for a missing record"
  "$vermio" --headless --replay "$dir/steer_a.txt" --frames 5 >"$work/bad.log" 2>&1 && fail "a steering script was played"
  grep -q 'not a recorded multiplayer game\|line' "$work/bad.log" || fail "no reason for a file that is no record"
  echo "$line_a; replay: $replay; vermio --replay: $shown"
  exit 0
fi

# desync: both detect it at the first report after the change (frame 120), in the same frame.
det_a=$(grep -o 'PVP desync at frame [0-9]*' "$work/a.log")
det_b=$(grep -o 'PVP desync at frame [0-9]*' "$work/b.log")
[ "$det_a" = "PVP desync at frame 120" ] || fail "host: '$det_a'"
[ "$det_b" = "$det_a" ] || fail "joiner: '$det_b'"
script=$(ls "$work"/desync-a/*.txt 2>/dev/null | head -1)
[ -n "$script" ] || fail "the host wrote no desync script"
# The script replays the honest arena: its hash at frame 120 is the host's report, not the joiner's.
honest=$(grep -o 'player 1 [0-9a-f]*' "$script" | tail -1 | awk '{print $3}')
other=$(grep -o 'player 2 [0-9a-f]*' "$script" | tail -1 | awk '{print $3}')
replayed=$("$arena_run" --mode 3 --seed 4242 --frames 120 --step-all --fps 0 --hash-every 60 --script "$script" 2>/dev/null |
  awk '$1 == "frame" && $2 == 120 {print $4}')
low62() { printf '%016x' $((0x$1 & 0x3FFFFFFFFFFFFFFF)); }
[ "$(low62 "$replayed")" = "$honest" ] || fail "arena-run frame 120: $replayed, host reported $honest"
[ "$honest" != "$other" ] || fail "the reports do not differ"
echo "$det_a: host $honest, joiner $other, arena-run $replayed"
