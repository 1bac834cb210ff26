#!/usr/bin/env bash
# The Debian package end to end: built by CPack from this build folder, checked (control fields,
# dependencies satisfiable here, files, manual pages, the overlay page, desktop entry, metadata,
# D-Bus activation file, lintian),
# installed with dpkg into a scratch root with a package database of its own (the machine's is
# never touched), the installed program started headless and with its window offscreen, each in a
# folder of its own and stopped with SIGTERM, then the package removed again, leaving nothing
# behind. Also `cmake --install` into a prefix of its own.
#
# Usage: package_test.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=${2:-cpack}
work=$(mktemp -d "${TMPDIR:-/tmp}/zeltennis-package.XXXXXX")
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$(( $1 * 10 )); shift
  for (( i = 0; i < limit; i++ )); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

echo "== building the package"
"$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/zeltennis_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "one zeltennis_*.deb expected: ${debs[*]}"
deb=${debs[0]}
version=$("$build/bin/zeltennis" --version)
[ "$(basename "$deb")" = "zeltennis_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "package file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = zeltennis ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"

echo "== dependencies (from shlibdeps), each satisfied on this machine"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6; do
  [[ ",$depends" == *", $lib ("* || ",$depends" == *",$lib ("* ]] || fail "Depends lacks $lib"
done
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
  item=$(echo "$item" | xargs)
  name=${item%% *}
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "$name is not installed"
  if [[ "$item" =~ \((\>=|\>\>|=|\<=|\<\<)\ ([^\)]*)\) ]]; then
    op=${BASH_REMATCH[1]}; want=${BASH_REMATCH[2]}
    case $op in '>=') op=ge ;; '>>') op=gt ;; '=') op=eq ;; '<=') op=le ;; '<<') op=lt ;; esac
    dpkg --compare-versions "$installed" "$op" "$want" || fail "$name $installed is not $item"
  fi
done

echo "== installing into a scratch root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
force=(--force-depends)  # the scratch database knows none of the system's libraries
[ "$(id -u)" -eq 0 ] || force+=(--force-not-root)
dpkg --root="$root" "${force[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }

for program in zeltennis zeltennis-cfg zeltennis-court zeltennis-board; do
  [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program"
  page="$root/usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || fail "manual page of $program"
  # What a technician looks up: the files, the environment, the exit status, and where the rest of
  # the documentation is, with the installed paths.
  for section in DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
    zcat "$page" | grep -qx "\.SH $section" || fail "manual page of $program: no $section"
  done
  zcat "$page" | grep -q "^\.IR /usr/share/doc/zeltennis/ " || fail "manual page of $program: no documentation folder"
  if zcat "$page" | grep -q "@[A-Z]*DIR@"; then fail "manual page of $program: a path left unfilled"; fi
  if command -v groff >/dev/null; then
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) || true
    [ -z "$warnings" ] || fail "manual page of $program: $warnings"
  fi
  # Installed programs use the system's libraries only, never a path of the build.
  if readelf -d "$root/usr/bin/$program" | grep -E -q "R(UN)?PATH"; then fail "$program has an RPATH"; fi
done
headless="$root/usr/libexec/zeltennis/zeltennis-headless"
[ -x "$headless" ] || fail "usr/libexec/zeltennis/zeltennis-headless"
if readelf -d "$headless" | grep -E -q "R(UN)?PATH"; then fail "zeltennis-headless has an RPATH"; fi
if readelf -d "$headless" | grep -E -q "libQt6(Widgets|Gui)"; then fail "zeltennis-headless links the window's libraries"; fi
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/zeltennis.png"
  [ -f "$icon" ] || fail "icon $size"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $size is not $size x $size"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/zeltennis.svg" ] || fail "scalable icon"
desktop="$root/usr/share/applications/example.zeltennis.ZelTennis.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx "Icon=zeltennis" "$desktop" || fail "desktop entry icon"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.zeltennis.ZelTennis.metainfo.xml" ||
  fail "AppStream metadata"
service="$root/usr/share/dbus-1/services/ZelTennis.Application.service"
grep -qx "Name=ZelTennis.Application" "$service" || fail "D-Bus service name"
grep -qx "Exec=/usr/bin/zeltennis --automation" "$service" || fail "D-Bus Exec line"
# The sample overlay page that the README and docs/live-feed.md speak of, whole (it loads its
# MQTT client from vendor/), with that client's licence.
for f in index.html overlay.css overlay.js tournament.html tournament.css tournament.js vendor/mqtt.min.js vendor/mqtt-LICENSE.md; do
  [ -f "$root/usr/share/zeltennis/overlay/$f" ] || fail "overlay page: $f"
done
grep -q 'src="vendor/mqtt.min.js"' "$root/usr/share/zeltennis/overlay/index.html" || fail "overlay page's client"
for doc in README.md copyright changelog.gz docs/config-file.md docs/about-window.png; do
  [ -f "$root/usr/share/doc/zeltennis/$doc" ] || fail "documentation $doc"
done
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr ! -name var)
[ -z "$outside" ] || fail "files outside /usr: $outside"

echo "== the installed program runs headless, and with its window offscreen"
[ "$("$root/usr/bin/zeltennis" --version)" = "$version" ] || fail "installed --version"
# Starts the installed program in a venue folder of its own with the arguments given, waits for
# its start line, stops it with SIGTERM and expects a clean end. The session's own bus and data
# folders are never used: HOME, XDG_DATA_HOME and the bus address point into the scratch folder.
run_and_stop() {
  local name=$1; shift
  local venue="$work/venue-$name"
  mkdir -p "$venue" "$work/home-$name"
  (cd "$venue" && HOME="$work/home-$name" XDG_DATA_HOME="$work/home-$name/.local/share" \
     DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" QT_QPA_PLATFORM=offscreen \
     exec "$root/usr/bin/zeltennis" "$@") >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
  if ! wait_for 60 bash -c "grep -q 'running in' '$work/$name.out' || ! kill -0 $pid 2>/dev/null"; then
    fail "$name: no start line within 60 s"
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    local rc=0
    wait "$pid" || rc=$?
    pid=
    if [ "$name" = window ] && [ "$rc" -eq 2 ] && grep -q "no operator window" "$work/$name.err"; then
      echo "SKIP: this build of the program has no operator window"
      return 0
    fi
    cat "$work/$name.out" "$work/$name.err"
    fail "$name: the program ended by itself with status $rc"
  fi
  [ -f "$venue/ZelTenCfg.dat" ] || fail "$name: no ZelTenCfg.dat in the program's folder"
  kill -TERM "$pid"
  wait_for 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "$name: did not stop on SIGTERM"
  local rc=0
  wait "$pid" || rc=$?
  pid=
  [ "$rc" -eq 0 ] || { cat "$work/$name.out" "$work/$name.err"; fail "$name: exit status $rc after SIGTERM"; }
  grep -q "ZelTennis stopped." "$work/$name.out" || fail "$name: no 'ZelTennis stopped.'"
  echo "$name: $(head -1 "$work/$name.out")"
}
run_and_stop headless --no-window
# The installed zeltennis found the installed headless program and ran the venue in it.
if grep -q "cannot be started" "$work/headless.err"; then cat "$work/headless.err"; fail "headless program not found"; fi
run_and_stop window

echo "== lintian"
if command -v lintian >/dev/null; then
  rc=0
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || rc=$?
  grep -v "running with root privileges is not recommended" "$work/lintian.log" || true
  [ "$rc" -eq 0 ] || fail "lintian reports errors"
else
  echo "lintian is not installed; skipped"
fi

echo "== cmake --install into another prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/zeltennis bin/zeltennis-cfg bin/zeltennis-court bin/zeltennis-board \
         share/applications/example.zeltennis.ZelTennis.desktop share/icons/hicolor/48x48/apps/zeltennis.png \
         share/doc/zeltennis/README.md share/man/man1/zeltennis.1.gz; do
  [ -f "$prefix/$f" ] || fail "cmake --install: $f"
done
grep -qx "Exec=$prefix/bin/zeltennis --automation" "$prefix/share/dbus-1/services/ZelTennis.Application.service" ||
  fail "cmake --install: the D-Bus activation file does not name $prefix/bin/zeltennis"

echo "== removing the package"
dpkg --root="$root" "${force[@]}" -r zeltennis >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
[ -z "$left" ] || fail "left behind after removal: $left"
echo "OK"
