#!/usr/bin/env bash
# Four computers on a network of the test's own: one network namespace per computer, each linked
# to a bridge in a namespace of its own through a vde hub and a wirefilter that delay both
# directions of the link with jitter (the kernel has no netem). The first computer hosts and
# announces its room on the bridge's broadcast address; the other three find it by the
# announcement and join. All four play a short timed game with scripted steering and must end with
# the same final line. Each measures the delay of its own keys until the arena applies them; the
# test prints p50 and p99.
#
# Nothing here touches the namespace the test runs in: the links, bridges and taps live in the
# test's namespaces, which go with everything else on exit. Exits 77 (skipped) where namespaces
# cannot be made. KEEP=1 keeps the logs; DELAY=MS+JITTER sets each link's delay (default 20+10).
set -uo pipefail
vermio=$1
delay=${DELAY:-20+10}
tag=vn$$  # interface and namespace names of this run: runs beside each other do not meet
sw=${tag}sw
hosts=(${tag}h1 ${tag}h2 ${tag}h3 ${tag}h4)
net=10.77.14
broadcast=$net.255
announce_port=47047
work=$(mktemp -d)
made_ns=()
groups=()  # process groups of the wirefilters (each with its sleep and sh)
pids=()

skip() { echo "SKIP: $*"; exit 77; }
cleanup() {
  local vde=() _
  for f in "$work"/vde*.pid; do [ -f "$f" ] && vde+=("$(cat "$f")"); done
  for p in "${pids[@]}" "${vde[@]}"; do kill "$p" 2>/dev/null; done
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null; done
  # Gone before their namespaces go (bounded: a process that ignores the signal is left to itself).
  for _ in $(seq 50); do
    local alive=0
    for p in "${pids[@]}" "${vde[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    for g in "${groups[@]}"; do kill -0 -- "-$g" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for ns in "${made_ns[@]}"; do ip netns delete "$ns" 2>/dev/null; done
  [ -n "${KEEP:-}" ] && echo "logs kept in $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "== $f"; grep -v EnterFrame "$f" | tail -20; }; done
  exit 1
}
run() { "$@" >>"$work/setup.log" 2>&1 || fail "setup: $*"; }

[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
command -v ip >/dev/null || skip "no ip command (iproute2)"
for t in vde_switch wirefilter; do
  command -v $t >/dev/null || skip "no $t (Debian packages vde-switch, vde-wirefilter)"
done
ip netns add "$sw" 2>"$work/netns.err" || skip "cannot make a network namespace: $(cat "$work/netns.err")"
made_ns+=("$sw")
[ -c /dev/net/tun ] || skip "no /dev/net/tun for the tap devices"

# The network: bridge br0 in the switch's namespace. Each computer's link is a veth pair whose
# far end sits on a bridge of its own with tap A; a vde hub on A and a wirefilter between the hub
# and tap B (on br0) delay what crosses.
run ip -n "$sw" link set lo up
run ip -n "$sw" link add br0 type bridge
run ip -n "$sw" link set br0 up
for i in 1 2 3 4; do
  h=${hosts[$((i - 1))]}
  run ip netns add "$h"
  made_ns+=("$h")
  run ip -n "$h" link set lo up
  run ip -n "$sw" link add l$i type veth peer name eth0 netns "$h"
  run ip -n "$h" addr add $net.$i/24 broadcast $broadcast dev eth0
  run ip -n "$h" link set eth0 up
  run ip -n "$sw" link add b$i type bridge
  run ip -n "$sw" tuntap add dev ta$i mode tap
  run ip -n "$sw" tuntap add dev tb$i mode tap
  run ip -n "$sw" link set l$i master b$i
  run ip -n "$sw" link set ta$i master b$i
  run ip -n "$sw" link set tb$i master br0
  for d in b$i l$i ta$i tb$i; do run ip -n "$sw" link set $d up; done
  ip netns exec "$sw" vde_switch --daemon --hub --tap ta$i --sock "$work/vde$i" --pidfile "$work/vde$i.pid" \
    </dev/null >"$work/vde$i.log" 2>&1 || fail "vde_switch $i did not start"
  for _ in $(seq 50); do [ -S "$work/vde$i/ctl" ] && break; sleep 0.1; done
  # The wirefilter's shell leads a process group of its own; its id is what the clean-up ends.
  ip netns exec "$sw" setsid -f sh -c "echo \$\$ >'$work/wf$i.pgid'; sleep infinity | \
    wirefilter -v '$work/vde$i:tap://tb$i' -d $delay" </dev/null >"$work/wf$i.log" 2>&1
  for _ in $(seq 50); do [ -s "$work/wf$i.pgid" ] && break; sleep 0.1; done
  [ -s "$work/wf$i.pgid" ] || fail "wirefilter $i did not start"
  groups+=("$(cat "$work/wf$i.pgid")")
done

# Every link carries traffic with its delay: computer 2 reaches 1 over two delayed links.
rtt=""
for _ in $(seq 30); do
  out=$(ip netns exec "${hosts[1]}" ping -n -c 5 -i 0.2 -W 2 $net.1 2>&1)
  rtt=$(echo "$out" | sed -n 's|^rtt min/avg/max/mdev = \([0-9.]*\)/\([0-9.]*\)/\([0-9.]*\)/.*|min \1 avg \2 max \3 ms|p')
  echo "$out" | grep -q ' 0% packet loss' && break
  sleep 0.2
done
[ -n "$rtt" ] || fail "computer 2 cannot reach computer 1: $out"
echo "links: delay $delay ms each way and link; round trip 2 -> 1: $rtt"

# Steering: a new direction every quarter second, boosts now and then, so that every computer
# sends a few hundred keys in the game.
for i in 1 2 3 4; do
  awk -v seed=$i 'BEGIN { srand(seed); print "wait 1s";
    for (k = 0; k < 240; k++) {
      a = rand() * 6.2832; printf "joystick %.3f %.3f\n", cos(a), sin(a);
      if (k % 16 == 8) print "boost down"; if (k % 16 == 10) print "boost up";
      print "wait 250ms" } }' >"$work/steer$i.txt"
  mkdir -p "$work/d$i"
  printf '{"broadcastAddress": "%s", "roomAnnouncePort": %d}\n' $broadcast $announce_port >"$work/d$i/settings.json"
done

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Nobody announces yet: a finder gives up with a clear error (and ends cleanly).
ip netns exec "${hosts[1]}" timeout 60 "$vermio" --headless --find-room 1 --data-dir "$work/d2" >"$work/none.log" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "a finder that heard no room exited with $rc"
grep -q "no room announced on port $announce_port within 1 s" "$work/none.log" || fail "no clear message without a room"
! grep -q Sanitizer "$work/none.log" || fail "a finder that heard no room did not end cleanly"
common=(--headless --ready --measure-input)
ip netns exec "${hosts[0]}" timeout 150 "$vermio" "${common[@]}" --host --announce --min-players 4 --bind $net.1 \
  --mode timed --time-limit 20 --game-seed 777 --data-dir "$work/d1" --script "$work/steer1.txt" \
  >"$work/c1.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'ROOM ' "$work/c1.log" 2>/dev/null && break; sleep 0.1; done
grep -q "ROOM $net.1:" "$work/c1.log" || fail "the host printed no ROOM line on its own address"
for i in 2 3 4; do
  ip netns exec "${hosts[$((i - 1))]}" timeout 150 "$vermio" "${common[@]}" --find-room 20 --bind $net.$i \
    --data-dir "$work/d$i" --script "$work/steer$i.txt" >"$work/c$i.log" 2>&1 &
  pids+=($!)
done
for i in 1 2 3 4; do
  wait "${pids[$((i - 1))]}"
  rc=$?
  [ $rc -eq 0 ] || fail "computer $i exited with $rc"
done
pids=()

room=$(grep -m1 -o "ROOM $net.1:[0-9]*" "$work/c1.log" | cut -d' ' -f2)
final=$(grep -o 'PVP final frame [0-9]* hash [0-9a-f]*' "$work/c1.log")
[ -n "$final" ] || fail "no final line from the host"
for i in 2 3 4; do
  grep -q "found room $room " "$work/c$i.log" || fail "computer $i did not find the room $room by its announcement"
  line=$(grep -o 'PVP final frame [0-9]* hash [0-9a-f]*' "$work/c$i.log")
  [ "$line" = "$final" ] || fail "different ends: host '$final', computer $i '$line'"
done
frames=$(echo "$final" | awk '{print $4}')
[ "$frames" -ge 900 ] || fail "the timed game ended after only $frames frames"

# Input delay: nearest-rank percentiles of each computer's keys and of the three joiners' together
# (the host's own keys do not cross a link).
percentiles() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "none"; exit }
    r50 = int((NR * 50 + 99) / 100); r99 = int((NR * 99 + 99) / 100);
    printf "p50 %.1f ms p99 %.1f ms min %.1f max %.1f over %d keys\n", v[r50], v[r99], v[1], v[NR], NR }'
}
delays() { grep -ho 'PVP input delay [0-9.]* ms key' "$@" | awk '{print $4}'; }
for i in 1 2 3 4; do
  [ "$(delays "$work/c$i.log" | wc -l)" -ge 20 ] || fail "computer $i measured fewer than 20 keys"
  echo "input delay, computer $i: $(delays "$work/c$i.log" | percentiles)"
done
echo "input delay, joiners: $(delays "$work/c2.log" "$work/c3.log" "$work/c4.log" | percentiles)"
# A joiner's key crosses its link to the host and back: with the links working, never faster than
# the two shortest delays of the link both ways.
low=$(echo "$delay" | awk -F+ '{print 2 * ($1 - $2)}')
fastest=$(delays "$work/c2.log" "$work/c3.log" "$work/c4.log" | sort -n | head -1)
awk -v f="$fastest" -v l="$low" 'BEGIN { exit !(f >= l) }' ||
  fail "a joiner's key came back in $fastest ms, faster than the links allow ($low ms)"
echo "$final on all four computers"
