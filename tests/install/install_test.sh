#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves it (nothing may point back to where it was
# made), checks what is installed, builds the host example of docs/host-integration.md against
# it with pkg-config (C) and with find_package (C and C++), then runs run_installed.sh with the
# build and source trees hidden (a private mount namespace) and LD_LIBRARY_PATH unset.
#   install_test.sh BUILD_DIR SOURCE_DIR EXAMPLE_C FIND_PACKAGE_PROJECT VERSION
set -euo pipefail
build=$1 source=$2 example=$3 project=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d /tmp/freight-install.XXXXXX)
trap 'stop_display; rm -rf "$WORK"' EXIT
. "$here/common.sh"
unset LD_LIBRARY_PATH FREIGHT_PLUGIN

cmake --install "$build" --prefix "$WORK/stage" >/dev/null
mv "$WORK/stage" "$WORK/prefix"
P=$WORK/prefix
libdir=$(sed -n 's/^libdir=\${prefix}\///p' "$(echo "$P"/lib*/pkgconfig/freightplugin.pc | cut -d' ' -f1)")
[ -n "$libdir" ] || fail "no freightplugin.pc installed"

# What is installed where.
for f in bin/freight "$libdir/libfreightplugin.so.$version" "$libdir/pkgconfig/freightplugin.pc" \
         "$libdir/cmake/FreightPlugin/FreightPluginConfig.cmake" \
         "$libdir/cmake/FreightPlugin/FreightPluginConfigVersion.cmake" \
         include/freightplugin/erp_plugin.h include/freightplugin/erp_plugin_diag.h \
         include/freightplugin/erp_plugin_version.h share/doc/freight/host-integration.md; do
  [ -f "$P/$f" ] || fail "not installed: $f"
done
major=${version%%.*}
[ "$(readlink "$P/$libdir/libfreightplugin.so.$major")" = "libfreightplugin.so.$version" ] || fail "SONAME link"
[ "$(readlink "$P/$libdir/libfreightplugin.so")" = "libfreightplugin.so.$major" ] || fail "development link"
soname=$(objdump -p "$P/$libdir/libfreightplugin.so.$version" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = "libfreightplugin.so.$major" ] || fail "SONAME is '$soname'"
for bin in "$P/bin/freight" "$P/$libdir/libfreightplugin.so.$version"; do
  size=$(stat -c %s "$bin")
  [ "$size" -lt 15000000 ] || fail "$bin is $size bytes: debug information was installed"
  ! readelf -d "$bin" | grep -Eq 'RPATH|RUNPATH' || fail "$bin carries a run path"
  ! grep -qF -e "$build" -e "$source" "$bin" || fail "$bin names the build or source tree"
done
! grep -rqF -e "$build" -e "$source" "$P/$libdir/pkgconfig" "$P/$libdir/cmake" || fail "a package file names the build tree"

# One version everywhere.
[ "$("$P/bin/freight" --version)" = "freight $version" ] || fail "freight --version: $("$P/bin/freight" --version)"
grep -q "^#define ERP_PLUGIN_VERSION \"$version\"" "$P/include/freightplugin/erp_plugin_version.h" || fail "header version"
export PKG_CONFIG_PATH=$P/$libdir/pkgconfig
[ "$(pkg-config --modversion freightplugin)" = "$version" ] || fail "pkg-config version"

# The hosts, built as the document says.
plugin=$(pkg-config --variable=plugin freightplugin)
[ -f "$plugin" ] || fail "pkg-config's plugin variable names no file: $plugin"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror "$example" -o "$WORK/host-pkgconfig" \
  $(pkg-config --cflags --libs freightplugin sqlite3 libpq)
cmake -S "$project" -B "$WORK/host-cmake" -DCMAKE_PREFIX_PATH="$P" -DEXAMPLE="$example" >"$WORK/host-cmake.log" 2>&1 ||
  { cat "$WORK/host-cmake.log" >&2; fail "find_package(FreightPlugin) project did not configure"; }
cmake --build "$WORK/host-cmake" >>"$WORK/host-cmake.log" 2>&1 || { cat "$WORK/host-cmake.log" >&2; fail "find_package host did not build"; }
[ "$(sed -n 2p "$WORK/host-cmake/package.txt")" = "$version" ] || fail "CMake package version"
cmake_plugin=$(sed -n 1p "$WORK/host-cmake/package.txt")
[ "$(readlink -f "$cmake_plugin")" = "$(readlink -f "$plugin")" ] || fail "find_package names $cmake_plugin"

# Out of the build tree's reach: a private mount namespace hides it and the sources.
cp "$here/run_installed.sh" "$here/common.sh" "$WORK/"
FREIGHT_TEST_PG_CONNINFO=$(cat "$FREIGHT_TEST_PG_FILE")
export FREIGHT_TEST_PG_CONNINFO
cd "$WORK"
# The display is started out here: an X server inside the user namespace would not see the
# other servers' locks for what they are.
start_display
cp "${example%.c}.py" "$WORK/host.py"
args=("$WORK" "$P" "$plugin" "$WORK/host-pkgconfig" "$WORK/host-cmake/host_c" "$WORK/host-cmake/host_cxx")
if unshare -rm true 2>/dev/null; then
  unshare -rm bash -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && shift 2 && exec bash "$@"' \
    hide "$build" "$source" "$WORK/run_installed.sh" "${args[@]}"
else
  echo "note: no private mount namespace here; the build tree stays visible (no run path, no path names it)"
  bash "$WORK/run_installed.sh" "${args[@]}"
fi
