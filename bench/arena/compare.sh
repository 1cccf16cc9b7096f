#!/usr/bin/env bash
# Two bench_arena binaries side by side: each round runs both, one after the other, pinned to one
# core, and the rounds alternate which runs first (AB, BA, ...). On a shared machine the second
# run of a round is often faster or slower than the first; a fixed order reads that as a gain.
# Prints, for each binary, the best and the median of its runs' p10_us and median_us, then
# every run's p10_us, so that the rounds can be compared pair by pair.
#
#   bench/arena/compare.sh FILTER ROUNDS BINARY_A BINARY_B
#   e.g. bench/arena/compare.sh 'AtScale/1000/' 8 /tmp/before/bench_arena build/release/bench/arena/bench_arena
#   CPU=7 (default): the core to pin to.
# Each binary runs from its own directory (a benchmark reads its build tree's assets).
set -euo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 FILTER ROUNDS BINARY_A BINARY_B" >&2
  exit 2
fi
filter=$1
rounds=$2
a=$(realpath "$3")
b=$(realpath "$4")
cpu=${CPU:-7}
for x in "$a" "$b"; do
  [[ -x "$x" ]] || { echo "$0: not an executable: $x" >&2; exit 2; }
done

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The counter's value from a benchmark line: "p10_us=1.0123k" -> 1012.3.
counter() { grep -oE "$1=[0-9.]+k?" | head -1 | sed -E "s/$1=//; s/k\$/e3/" | awk '{ printf "%.1f\n", $1 }'; }

for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then order=("$a" "$b"); else order=("$b" "$a"); fi
  for x in "${order[@]}"; do
    line=$(cd "$(dirname "$x")" && taskset -c "$cpu" "$x" --benchmark_filter="$filter" 2>&1 | tail -1)
    p10=$(counter p10_us <<<"$line")
    med=$(counter median_us <<<"$line")
    if [[ -z "$p10" || -z "$med" ]]; then
      echo "$0: no p10_us/median_us in the output of $x: $line" >&2
      exit 1
    fi
    echo "$x $r $p10 $med" >>"$out"
  done
done

# Median of a column of numbers (one a line).
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for x in "$a" "$b"; do
  p10s=$(awk -v x="$x" '$1 == x { print $3 }' "$out")
  meds=$(awk -v x="$x" '$1 == x { print $4 }' "$out")
  printf '%s\n  p10_us best %s median %s | median_us best %s median %s\n  p10_us by round: %s\n' "$x" \
    "$(sort -g <<<"$p10s" | head -1)" "$(median <<<"$p10s")" \
    "$(sort -g <<<"$meds" | head -1)" "$(median <<<"$meds")" "$(tr '\n' ' ' <<<"$p10s")"
done
