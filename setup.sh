#!/usr/bin/env bash
# One-command set-up for Debian 12.
#   ./setup.sh        install what is missing, build, start the game
#   ./setup.sh test   install what is missing, build, run every test
# Extra arguments after "play" are passed to the game (./setup.sh play --lang th).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-play}
[ $# -gt 0 ] && shift

install_missing() {
  local wanted missing=()
  mapfile -t wanted < <(grep -v '^\s*#' deps/debian-packages.txt | awk 'NF {print $1}')
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

case "$mode" in
  play)
    install_missing
    cmake --preset release
    cmake --build --preset release -j "$jobs"
    exec ./build/release/app/vermio/vermio "$@"
    ;;
  test)
    install_missing
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    # Tests never open a window or an audio device, with or without a display.
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    ctest --preset ci -j "$jobs"
    ;;
  *)
    echo "usage: ./setup.sh [play [game flags...] | test]" >&2
    exit 2
    ;;
esac
