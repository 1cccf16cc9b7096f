#!/usr/bin/env bash
# A game played through the multiplayer screens: two vermio processes on loopback, each a player
# clicking through the room page: the host in `vermio --multiplayer`, the joiner in the normal
# game from the home page's multiplayer button. The host opens the host window, starts the
# server and declares ready; the joiner types the printed ROOM address into the room finder and
# declares ready. Both must play the time-limited game to its end, see the end box,
# come back to the room page, exit 0 and print the same final line; the host's record must
# replay to that hash in arena-run and in `vermio --replay`. Every process is ended by its pid;
# every wait has a limit that only catches a hang.
set -uo pipefail
vermio=$1 arena_run=$2
source "$(dirname "${BASH_SOURCE[0]}")/pvp_common.sh"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Room announcements stay on loopback; the joiner types the address, so a port held by a test
# running beside this one changes nothing.
for d in a b; do
  mkdir -p "$work/$d"
  echo "{\"broadcastAddress\": \"127.255.255.255\", \"roomAnnouncePort\": $((40000 + RANDOM % 20000))}" \
    >"$work/$d/settings.json"
done
common=(--window 480x270 --fixed-fps 60)

# The end box's only button (the death box has two: its first would leave the game) is clicked
# a few times from well after the game's 20 s, so a slow start still meets it.
end_clicks() { for _ in 1 2 3 4 5 6; do printf 'click Button0\nwait 3s\n'; done; }
{
  printf 'wait 1s\nclick BtnShowHost\nwait 1s\nclick BtnStart\nwait 1s\nclick BtnClose\nwait 1s\n'
  printf 'click BtnRoomReady\nwait 45s\n'
  end_clicks
  printf 'wait 2s\nlog room page again\nquit\n'
} >"$work/host.txt"

timeout 150 "$vermio" --multiplayer "${common[@]}" --mode timed --time-limit 20 --game-seed 5151 --data-dir "$work/a" \
  --record "$work/a.rec" --script "$work/host.txt" >"$work/a.log" 2>&1 &
pids+=($!)
host=$!
room=$(wait_room "$work/a.log")
[ -n "$room" ] || fail "the host window printed no ROOM line"

# The joiner plays the whole game: loading page, home page, its multiplayer button (pressed
# until the loading has ended and the home page takes it), and back home after the game.
{
  printf 'wait 3s\n'
  for _ in 1 2 3 4 5; do printf 'click Multiplayer\nwait 2s\n'; done
  printf 'click BtnJoinRoom\nwait 1s\nclick Input\ntype "%s"\nwait 5\nclick BtnOK\nwait 1s\n' "$room"
  printf 'click BtnRoomReady\nwait 35s\n'
  end_clicks
  printf 'wait 2s\nclick BtnBack\nwait 2s\nquit\n'
} >"$work/join.txt"
timeout 150 "$vermio" "${common[@]}" --data-dir "$work/b" --script "$work/join.txt" >"$work/b.log" 2>&1 &
pids+=($!)
joiner=$!
wait_pair "$host" "$joiner"
[ "$line_a" = "$line_b" ] || fail "different ends: host '$line_a', joiner '$line_b'"
frames=$(echo "$line_a" | awk '{print $4}')
hash=$(echo "$line_a" | awk '{print $6}')
# 20 s at 50 arena steps a second.
[ "$frames" -ge 900 ] || fail "the timed game ended after only $frames frames"
for f in a b; do
  grep -q 'OpenPage.*PVP/UIPVPGamePage' "$work/$f.log" || fail "$f: the game page never opened"
  # After the end: the end box opens, its button goes back a page, and that page is the room page.
  awk '/PVP final frame/ {end=1} end && /OpenWindow.*Common\/UIMsgBox/ {box=1}
       box && /GoBackPage/ {back=1} back && /OpenPageWorker.*PVP\/UIPVPRoomPage/ {ok=1} END {exit !ok}' \
    "$work/$f.log" || fail "$f: no end box leading back to the room page"
done
awk '/PVP final frame/ {end=1} end && /OpenPageWorker.*Home\/UIHomePage/ {ok=1} END {exit !ok}' "$work/b.log" ||
  fail "the joiner did not come back to the home page"
replay=$("$arena_run" --mode 3 --seed 5151 --frames "$frames" --step-all --fps 0 --hash-every 0 \
  --script "$work/a.rec" --expect "$hash" 2>/dev/null) || fail "arena-run replay: '$replay', expected $hash"
shown=$(timeout 120 "$vermio" --headless --replay "$work/a.rec" --frames $((frames * 6 / 5 + 120)) 2>&1 |
  grep -o 'PVP final frame [0-9]* hash [0-9a-f]*')
[ "$shown" = "$line_a" ] || fail "vermio --replay: '$shown', recorded '$line_a'"
echo "$line_a; arena-run: $replay"
