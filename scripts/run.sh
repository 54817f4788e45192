#!/usr/bin/env bash
# Installs what is needed, builds, and opens the freight statement on the demo database.
# Without a display the statement is written to a PDF and its path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh >/dev/null
exec ./build/bin/freight view "$@"
