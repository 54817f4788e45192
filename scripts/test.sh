#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test (PostgreSQL tests start their own cluster).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh "$@"
cd "${BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
