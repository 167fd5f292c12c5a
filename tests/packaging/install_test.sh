#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR
# Installs the build into a temporary root, checks what landed there and starts the installed
# program once on the offscreen platform with its data and configuration folders in the temporary
# folder (the user's own are never touched).
set -euo pipefail
cmake_command=$1
build_dir=$2
app_id=org.velmora.Velmora
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

root=$work/root
DESTDIR=$root "$cmake_command" --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; echo "FAIL: cmake --install"; exit 1; }
prefix=$root/usr

# Every file a desktop and the program look for, in its place.
for f in bin/velmora share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$app_id.svg share/velmora/webformtmpl.htm \
         share/velmora/usermanual.htm share/velmora/help/index.htm; do
  [ -s "$prefix/$f" ] || fail "missing $f"
done
[ -x "$prefix/bin/velmora" ] || fail "bin/velmora is not executable"
# The web form's mail handler, where web servers run CGI programs, and its example configuration.
[ -x "$prefix/lib/cgi-bin/velmora-formmail" ] || fail "lib/cgi-bin/velmora-formmail is missing or not executable"
grep -q '^\[form ' "$prefix/share/doc/velmora/examples/formmail.conf" || fail "missing the example formmail.conf"
# The browser engine module, loaded by the program from beside it when it first shows a page.
[ -s "$prefix/lib/velmora/libvelmora_webengine.so" ] || fail "missing lib/velmora/libvelmora_webengine.so"

# The menu entry and the metainfo as installed pass Debian's validators (hints and pedantic
# notes are allowed, warnings and errors are not).
desktop-file-validate "$prefix/share/applications/$app_id.desktop" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate"
if grep -E "error|warning" "$work/desktop.log"; then fail "desktop-file-validate reports problems"; fi
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
# The entry starts the installed program by name and names the installed icon.
grep -qx "Exec=velmora" "$prefix/share/applications/$app_id.desktop" || fail "Exec is not velmora"
grep -qx "Icon=$app_id" "$prefix/share/applications/$app_id.desktop" || fail "Icon is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$prefix/share/metainfo/$app_id.metainfo.xml" \
  || fail "metainfo does not launch $app_id.desktop"

# Each PNG is a real PNG of the size its folder names.
png_count=0
for png in "$prefix"/share/icons/hicolor/*x*/apps/$app_id.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(24)
assert d[:8]==b"\x89PNG\r\n\x1a\n" and d[12:16]==b"IHDR", "not a PNG"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png") || { fail "$png is not a PNG"; continue; }
  [ "$actual" = "$size" ] || fail "$png is $actual, not $size"
  png_count=$((png_count + 1))
done
[ "$png_count" -ge 4 ] || fail "only $png_count PNG icon sizes installed"

# The installed program starts with a fresh data folder, which it seeds from its installed files,
# and stays up: after the splash it shows its window and waits for the user. The watchdog ends it.
home=$work/home
mkdir -p "$home"
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/velmora" >"$work/app.log" 2>&1 &
app_pid=$!
data=$home/data/Velmora
seeded=no
for _ in $(seq 1 600); do
  if [ -f "$data/help/index.htm" ] && [ -f "$data/webformtmpl.htm" ] && [ -f "$data/usermanual.htm" ]; then seeded=yes; break; fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$seeded" = yes ] || fail "the installed program did not seed $data"
for f in webformtmpl.htm usermanual.htm help/index.htm; do
  cmp -s "$prefix/share/velmora/$f" "$data/$f" || fail "$f in the data folder differs from the installed one"
done
# The splash shows for 1.5 s; the window then opens and the program waits for the user.
sleep 4
if kill -0 "$app_pid" 2>/dev/null; then
  kill -TERM "$app_pid"
  wait "$app_pid" 2>/dev/null || true
else
  wait "$app_pid" && status=0 || status=$?
  fail "the installed program ended by itself (status $status)"
  cat "$work/app.log"
fi
app_pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed program checks passed"
