#!/usr/bin/env bash
# A real multiplayer game measured on loopback: vermio-server and four headless vermio players
# play a timed game; prints each player's arena rate (arena steps per second of real time, goal
# 50) and lockstep bandwidth up and down, and the server's CPU over the game (utime + stime from
# /proc/<pid>/stat, as a share of one core).
#
#   bench/pvp/pvp_measure.sh [--seconds S] [--players N] [--loss P] [--steer]
# --steer: every player turns its joystick every half second and boosts now and then (the
# busiest input a person makes); without it the players only let their snakes run.
#   BUILD_DIR=build/release (default): the release build to use; built here if needed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
seconds=30
players=4
loss=""
steer=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --players) players="$2"; shift 2 ;;
    --loss) loss="$2"; shift 2 ;;
    --steer) steer=1; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "pvp_measure.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERMIO_BUILD_TESTS=OFF >/dev/null
fi
if ! log="$(cmake --build "$build" -j "${JOBS:-4}" --target vermio vermio-server 2>&1)"; then
  echo "$log" >&2
  exit 1
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [[ -n "${KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

"$build/app/vermio-server/vermio-server" --bind 127.0.0.1 --mode timed --time-limit "$seconds" --seed 777 \
  --min-players "$players" --quiet >"$work/server.out" 2>"$work/server.log" &
server=$!
pids+=("$server")
room=""
for _ in $(seq 200); do
  room="$(sed -n 's/^ROOM \(.*\)$/\1/p' "$work/server.out")"
  [[ -n "$room" ]] && break
  sleep 0.05
done
[[ -n "$room" ]] || { echo "pvp_measure.sh: no ROOM line from vermio-server" >&2; exit 1; }

link=()
[[ -n "$loss" ]] && link=(--debug-link "$loss,$loss")
script=()
if [[ -n "$steer" ]]; then
  awk -v n="$((seconds * 2 + 10))" 'BEGIN {
    for (i = 0; i < n; i++) {
      a = i * 0.7; printf "wait 0.5s\njoystick %.3f %.3f\n", cos(a), sin(a)
      if (i % 8 == 0) print "boost down"; if (i % 8 == 2) print "boost up"
    } }' >"$work/steer.txt"
  script=(--script "$work/steer.txt")
fi
clients=()
for i in $(seq "$players"); do
  record=()
  [[ $i == 1 ]] && record=(--record "$work/p1.rec")
  timeout $((seconds + 120)) "$build/app/vermio/vermio" --headless --join "$room" --ready --bind 127.0.0.1 \
    --data-dir "$work/d$i" "${link[@]}" "${script[@]}" "${record[@]}" >"$work/p$i.log" 2>&1 &
  clients+=($!)
  pids+=($!)
done
before="$(cpu_ticks "$server")"
start="$(date +%s.%N)"
for c in "${clients[@]}"; do wait "$c" || { echo "pvp_measure.sh: a player failed" >&2; exit 1; }; done
end="$(date +%s.%N)"
after="$(cpu_ticks "$server")"
hz="$(getconf CLK_TCK)"

echo "vermio-server and $players players${steer:+ steering}, timed game of $seconds s${loss:+, $loss % loss and reordering}, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$players"); do
  printf 'player %d: %s\n' "$i" "$(grep -o 'PVP measured.*' "$work/p$i.log" || echo 'no figures')"
done
# What the game carried: the keys every arena applied (from player 1's record).
awk '$1 ~ /^[0-9]+$/ { n[$2]++ } END { printf "keys applied: %d steering, %d speed, %d snakes created\n", n[11] + n[12], n[1], n[20] }' \
  "$work/p1.rec"
finals="$(grep -ho 'PVP final frame [0-9]* hash [0-9a-f]*' "$work"/p*.log | sort -u)"
echo "final lines: $(echo "$finals" | wc -l) distinct ($(echo "$finals" | head -1))"
awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { w = e - s; printf "server CPU: %.2f s over %.1f s = %.2f %% of one core\n", t / hz, w, 100 * t / hz / w }'
