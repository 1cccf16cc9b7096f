#!/usr/bin/env bash
# installed_game.sh BUILD_DIR SOURCE_DIR LSAN_SUPPRESSIONS
# Installs the build with DESTDIR into a temporary folder, checks the layout, the desktop entry,
# the AppStream file and the service, and runs the installed programs with the checkout out of
# reach (a private mount hides it when the system allows one). An installed vermio without its
# share/vermio must fail with an error naming the folders it searched.
set -euo pipefail
build=$1 source=$2 supp=$3
tmp=$(mktemp -d /tmp/vermio-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /opt/vermio >"$tmp/install.log" || {
  cat "$tmp/install.log"; fail "cmake --install"; }
root=$tmp/root/opt/vermio
app=net.vermio.Vermio

for f in bin/vermio bin/vermio-server bin/arena-run bin/vermio-net \
         share/vermio/settings.json share/vermio/config \
         share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
         share/icons/hicolor/16x16/apps/$app.png share/icons/hicolor/48x48/apps/$app.png \
         share/icons/hicolor/256x256/apps/$app.png \
         share/man/man6/vermio.6.gz share/man/man1/vermio-server.1.gz share/man/man1/arena-run.1.gz \
         share/man/man1/vermio-net.1.gz lib/systemd/system/vermio-server.service etc/default/vermio-server; do
  [ -e "$root/$f" ] || fail "not installed: $f"
done
# PNG width and height, big-endian at bytes 16..23.
[ "$(od -An -tx1 -j16 -N8 "$root/share/icons/hicolor/48x48/apps/$app.png" | tr -d ' \n')" = 0000003000000030 ] \
  || fail "the 48 px icon is not 48 x 48"
zcat "$root/share/man/man1/vermio-server.1.gz" | grep -q 'local IPv4 address to listen on' || fail "the server's manual page lacks its options"

desktop-file-validate "$root/share/applications/$app.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml"

unit=$root/lib/systemd/system/vermio-server.service
grep -qxF 'ExecStart=/opt/vermio/bin/vermio-server --bind ${VERMIO_SERVER_BIND} $VERMIO_SERVER_ARGS' "$unit" \
  || fail "the service does not start the installed server with the configured address"
for line in EnvironmentFile=/opt/vermio/etc/default/vermio-server Restart=on-failure DynamicUser=yes; do
  grep -qxF "$line" "$unit" || fail "the service lacks $line"
done
grep -q '^VERMIO_SERVER_BIND=' "$root/etc/default/vermio-server" || fail "the settings file has no VERMIO_SERVER_BIND"

prefix_assets=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")/share/vermio
# The installed programs run from a copy of the suppressions, outside the checkout.
cp "$supp" "$tmp/lsan.supp"
cat >"$tmp/run.sh" <<RUN
set -eu
export LSAN_OPTIONS=suppressions=$tmp/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset VERMIO_ASSETS
cd /
if [ -e "$source/CMakeLists.txt" ] && [ "\${HIDDEN:-0}" = 1 ]; then echo "the checkout is still visible" >&2; exit 1; fi
"$root/bin/vermio" --headless --frames 60 --data-dir "$tmp/data" >"$tmp/vermio.log" 2>&1 \
  || { cat "$tmp/vermio.log"; echo "installed vermio failed" >&2; exit 1; }
if grep -q 'no assets folder' "$tmp/vermio.log"; then cat "$tmp/vermio.log"; exit 1; fi
"$root/bin/vermio-server" --help | grep -q -- '--bind' || { echo "vermio-server --help" >&2; exit 1; }
# Without its share/vermio, the game stops and names where it looked (unless the prefix the
# build was made for holds an installed game).
[ -d "$prefix_assets" ] && exit 0
mkdir -p "$tmp/bare/bin" && cp "$root/bin/vermio" "$tmp/bare/bin/"
if "$tmp/bare/bin/vermio" --headless --frames 1 --data-dir "$tmp/data" >"$tmp/bare.log" 2>&1; then
  echo "vermio without assets succeeded" >&2; exit 1
fi
grep -q "no assets folder found; looked in $tmp/bare/share/vermio" "$tmp/bare.log" \
  || { cat "$tmp/bare.log"; echo "the error does not name the folders searched" >&2; exit 1; }
RUN

# Hide the checkout (and with it the build tree) behind an empty folder in a private mount.
if unshare --mount --propagation private true 2>/dev/null; then
  unshare --mount --propagation private bash -c \
    "mount -t tmpfs -o ro tmpfs '$source' && HIDDEN=1 bash '$tmp/run.sh'" || fail "run with the checkout hidden"
  echo "ran the installed programs with $source hidden"
elif unshare --user --map-root-user --mount true 2>/dev/null; then
  unshare --user --map-root-user --mount bash -c \
    "mount -t tmpfs -o ro tmpfs '$source' && HIDDEN=1 bash '$tmp/run.sh'" || fail "run with the checkout hidden"
  echo "ran the installed programs with $source hidden"
else
  echo "no private mounts here: running with the checkout in place (the installed programs do not look there)"
  bash "$tmp/run.sh" || fail "run of the installed programs"
fi
echo "installed game: OK"
