#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the `freight` command need.
# Safe to run more than once.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools
  libsqlite3-dev sqlite3
  libpq-dev postgresql postgresql-client
  libxlsxwriter-dev zlib1g-dev libharfbuzz-dev libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fontconfig
  poppler-utils xvfb xauth xdotool
  dpkg-dev file man-db
  libcups2-dev cups-daemon cups-client
  unzip python3 ccache
  qt6-translations-l10n
  clang libclang-rt-14-dev
  gcovr
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
