#!/usr/bin/env bash
# Screenshots of the multiplayer screens, offscreen on the fixed frame clock (the room holds it
# to real time), three players on loopback:
#   host.png        the host window: the room's address and its QR code
#   finder.png      the joiner's room finder listing the room it heard announced
#   finder_scan.png the same finder after reading host.png as the photographed code
#   room.png        the joiner's room page: two ready players and a third who is not ready
#   game_host.png, game_join.png  both players' game pages about ten seconds into the game
#   end_host.png, end_join.png    the end box of both
#   replay_p1.png, replay_p2.png  vermio --replay of the host's record, eight seconds in, following
#                   the first player and (after Tab) the second
# The third player (headless, never ready) leaves after a while, and the room starts the game.
# Checks: the QR code read from host.png is the logged ROOM text; both players end on the same
# final line. Usage: pvp_screenshots.sh VERMIO OUTDIR (KEEP=1 keeps the logs).
set -uo pipefail
vermio=$1 out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/pvp_common.sh"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
port=$((40000 + RANDOM % 20000))
mkdir -p "$work/a" "$work/b" "$work/c"
echo "{\"broadcastAddress\": \"127.255.255.255\", \"roomAnnouncePort\": $port}" >"$work/a/settings.json"
echo "{\"broadcastAddress\": \"127.255.255.255\", \"roomAnnouncePort\": $port, \"photoFile\": \"$out/host.png\"}" \
  >"$work/b/settings.json"
view=(--multiplayer --window 960x540 --fixed-fps 60)

# Four seconds of steering in a small circle, so that a snake stays near where it was born; a
# death box is answered with a rebirth (its second button; nothing to click without a box).
steer() {
  for d in "1 0" "0.7 0.7" "0 1" "-0.7 0.7" "-1 0" "-0.7 -0.7" "0 -1" "0.7 -0.7"; do
    printf 'joystick %s\nwait 0.5s\n' "$d"
  done
  printf 'click Button1\n'
}

cat >"$work/a.txt" <<EOF
wait 1s
click BtnShowHost
wait 1s
click BtnStart
wait 1s
screenshot $out/host.png
wait 10
click BtnClose
wait 1s
click BtnRoomReady
wait 9s
$(steer)
$(steer)
boost press
$(steer)
$(steer)
wait 20s
screenshot $out/end_host.png
wait 10
click Button0
wait 1s
quit
EOF
sed -i "s|^boost press\$|&\nscreenshot $out/game_host.png|" "$work/a.txt"

timeout 200 "$vermio" "${view[@]}" --mode timed --time-limit 30 --data-dir "$work/a" --record "$work/a.rec" \
  --script "$work/a.txt" \
  >"$work/a.log" 2>&1 &
pids+=($!)
host=$!
room=$(wait_room "$work/a.log")
[ -n "$room" ] || fail "the host printed no ROOM line"

# The third player keeps the room from starting until it leaves.
printf 'wait 14s\nquit\n' >"$work/c.txt"
timeout 200 "$vermio" --headless --join "$room" --bind 127.0.0.1 --data-dir "$work/c" --script "$work/c.txt" \
  >"$work/c.log" 2>&1 &
pids+=($!)

cat >"$work/b.txt" <<EOF
wait 1s
click BtnJoinRoom
wait 3s
screenshot $out/finder.png
wait 1
click BtnScan
wait 20
screenshot $out/finder_scan.png
wait 1
click BtnOK
wait 1s
click BtnRoomReady
wait 2s
screenshot $out/room.png
wait 3s
$(steer)
$(steer)
screenshot $out/game_join.png
$(steer)
$(steer)
wait 20s
screenshot $out/end_join.png
wait 10
click Button0
wait 1s
quit
EOF
timeout 200 "$vermio" "${view[@]}" --data-dir "$work/b" --script "$work/b.txt" >"$work/b.log" 2>&1 &
pids+=($!)
joiner=$!
wait "$joiner" || fail "the joiner failed"
wait "$host" || fail "the host failed"

scanned=$(grep -o 'OnImageLoaded() 二维码解析成功！ [0-9.:]*' "$work/b.log" | awk '{print $3}')
[ "$scanned" = "$room" ] || fail "the QR code of host.png reads '$scanned', the room is '$room'"
line_a=$(grep -o 'PVP final frame [0-9]* hash [0-9a-f]*' "$work/a.log")
line_b=$(grep -o 'PVP final frame [0-9]* hash [0-9a-f]*' "$work/b.log")
[ -n "$line_a" ] && [ "$line_a" = "$line_b" ] || fail "ends differ: host '$line_a', joiner '$line_b'"
# The host's record played back: the camera on the first player, then (Tab) on the second.
printf 'wait 8s\nscreenshot %s\nwait 1\nkey press Tab\nwait 1s\nscreenshot %s\nwait 1\nquit\n' \
  "$out/replay_p1.png" "$out/replay_p2.png" >"$work/r.txt"
timeout 200 "$vermio" --window 960x540 --fixed-fps 60 --replay "$work/a.rec" --script "$work/r.txt" \
  >"$work/r.log" 2>&1 || fail "the replay failed"
[ "$(grep -c 'following player' "$work/r.log")" -eq 2 ] || fail "Tab did not move the replay's camera to the second player"
for f in host finder finder_scan room game_host game_join end_host end_join replay_p1 replay_p2; do
  [ -s "$out/$f.png" ] || fail "no $f.png"
done
echo "ROOM $room; QR of host.png: $scanned; $line_a; pictures in $out"
