#!/usr/bin/env bash
# `cpack -G DEB` from the build: the package's dependencies (dpkg-shlibdeps), its files, and the
# package at work once unpacked into a throwaway root (dpkg -x: the machine is left alone):
# freight, its manual pages, and the host example against the packaged plug-in.
#   package_test.sh BUILD_DIR EXAMPLE_C VERSION
set -euo pipefail
build=$1 example=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/freight-deb.XXXXXX)
trap 'stop_display; rm -rf "$WORK"' EXIT
. "$here/common.sh"
unset LD_LIBRARY_PATH FREIGHT_PLUGIN

(cd "$WORK" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$WORK"/pkg/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = freight ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# From dpkg-shlibdeps: the libraries the binaries link, with versions; and what is opened by name.
for p in libc6 libqt6core6 libqt6widgets6 libsqlite3-0 libpq5 libxlsxwriter4 qt6-qpa-plugins fonts-liberation2; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -q 'libqt6core6 (>=' <<<"$depends" || fail "Depends carries no versions (shlibdeps did not run): $depends"
# Every dependency is a package this machine knows: dpkg -i would find them.
for p in $(tr ',' '\n' <<<"$depends" | sed 's/(.*//; s/|.*//' | tr -d ' '); do
  dpkg-query -W "$p" >/dev/null 2>&1 || fail "dependency $p is not installable here"
done
dpkg-deb -c "$deb" >"$WORK/contents"
for f in ./usr/bin/freight ./usr/share/man/man1/freight.1 ./usr/share/man/man1/freight-report.1 \
         ./usr/include/freightplugin/erp_plugin.h; do
  grep -q " $f\$" "$WORK/contents" || fail "not in the package: $f"
done
grep -Eq " \./usr/lib/(.*/)?libfreightplugin\.so\.$version\$" "$WORK/contents" || fail "plug-in not in the package"

# Unpacked into a root of its own and run from there.
dpkg -x "$deb" "$WORK/root"
R=$WORK/root/usr
[ "$("$R/bin/freight" --version)" = "freight $version" ] || fail "packaged freight --version"
"$R/bin/freight" db demo "$WORK/erp" --orders 200 --until 2026-11-30 >/dev/null
QT_QPA_PLATFORM=offscreen "$R/bin/freight" report --database "$WORK/erp" --from 2026-10-01 --to 2026-11-30 --csv "$WORK/s.csv" >/dev/null
[ -s "$WORK/s.csv" ] || fail "packaged freight report wrote nothing"
MANWIDTH=80 man -l "$R/share/man/man1/freight.1" | grep -q '^SYNOPSIS' || fail "packaged freight(1)"
export PKG_CONFIG_PATH=$(dirname "$(find "$R" -name freightplugin.pc)")
# shellcheck disable=SC2046
cc "$example" -o "$WORK/host" $(pkg-config --cflags --libs freightplugin sqlite3 libpq)
start_display
run_modal "packaged-view" "$R/bin/freight" view --database "$WORK/erp" --language 3
run_modal "packaged-host" "$WORK/host" "$WORK/erp" "$(pkg-config --variable=plugin freightplugin)"
echo "ok: package $(basename "$deb")"
