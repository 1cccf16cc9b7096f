#!/usr/bin/env bash
# KCP round trips and throughput through vermio-net on loopback: starts kcp-echo on 127.0.0.1,
# runs kcp-probe for 100- and 1,400-byte messages at 0 % and 10 % emulated loss, prints a table.
#
#   bench/network/kcp_probe.sh [--count N] [--window W]
#   BUILD_DIR=build/release (default): the release build to use; built here if needed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
count=2000
window=32
while [[ $# -gt 0 ]]; do
  case "$1" in
    --count) count="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "kcp_probe.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERMIO_BUILD_TESTS=OFF >/dev/null
fi
if ! log="$(cmake --build "$build" --target vermio-net 2>&1)"; then
  echo "$log" >&2
  exit 1
fi
tool="$build/app/vermio-net/vermio-net"

out="$(mktemp)"
"$tool" kcp-echo --port 0 --bind 127.0.0.1 >"$out" &
echo_pid=$!
trap 'kill "$echo_pid" 2>/dev/null || true; wait "$echo_pid" 2>/dev/null || true; rm -f "$out"' EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^kcp-echo: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")"
  [[ -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$port" ]] || { echo "kcp_probe.sh: kcp-echo did not start" >&2; exit 1; }

printf '%-8s %-6s %10s %10s %10s %12s %10s\n' "bytes" "loss" "p50 ms" "p99 ms" "max ms" "kB/s" "msg/s"
for size in 100 1400; do
  for loss in 0 10; do
    line="$("$tool" kcp-probe 127.0.0.1 "$port" --size "$size" --count "$count" --window "$window" --loss "$loss" | grep '^RESULT')"
    get() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
    printf '%-8s %-6s %10s %10s %10s %12s %10s\n' "$size" "$loss %" "$(get p50_ms)" "$(get p99_ms)" "$(get max_ms)" \
      "$(get kB_per_s)" "$(get msgs_per_s)"
  done
done
