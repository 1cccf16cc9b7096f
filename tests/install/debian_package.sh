#!/usr/bin/env bash
# debian_package.sh BUILD_DIR LSAN_SUPPRESSIONS: makes the Debian package with cpack, keeps
# dpkg-deb --info and --contents of it in BUILD_DIR/dist/deb/, checks that it depends on
# runtime packages only and holds the game, and runs the game unpacked from it.
set -euo pipefail
build=$1 supp=$2
tmp=$(mktemp -d /tmp/vermio-deb.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail cpack; }
deb=$(ls "$tmp"/*.deb)
mkdir -p "$build/dist/deb"
dpkg-deb --info "$deb" | tee "$build/dist/deb/info.txt" >"$tmp/info"
dpkg-deb --contents "$deb" >"$build/dist/deb/contents.txt"

depends=$(sed -n 's/^ Depends: //p' "$tmp/info")
[ -n "$depends" ] || fail "no Depends line"
if tr ',' '\n' <<<"$depends" | grep -E '^\s*[^ ]+-dev\b'; then fail "depends on development packages: $depends"; fi
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 fonts-noto-cjk; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "does not depend on $p: $depends"
done
for f in ./usr/bin/vermio ./usr/bin/vermio-server ./usr/bin/arena-run ./usr/bin/vermio-net \
         ./usr/share/vermio/settings.json ./usr/share/applications/net.vermio.Vermio.desktop \
         ./usr/lib/systemd/system/vermio-server.service ./etc/default/vermio-server; do
  grep -qE " $f\$" "$build/dist/deb/contents.txt" || fail "not in the package: $f"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/default/vermio-server \
  || fail "/etc/default/vermio-server is not a configuration file"

# The packaged game runs where it is unpacked.
dpkg-deb -x "$deb" "$tmp/root"
LSAN_OPTIONS="suppressions=$supp:print_suppressions=0" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$tmp/root/usr/bin/vermio" --headless --frames 10 --data-dir "$tmp/data" >"$tmp/run.log" 2>&1 \
  || { cat "$tmp/run.log"; fail "the packaged vermio"; }
if grep -q 'no assets folder' "$tmp/run.log"; then cat "$tmp/run.log"; fail "the packaged vermio found no assets"; fi
echo "package: $(basename "$deb"), Depends: $depends"
