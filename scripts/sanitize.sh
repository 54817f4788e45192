#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder
# (./build-sanitize, or $SANITIZE_BUILD_DIR) and runs the whole test suite with leak detection
# on. Any report fails its test, and so this script. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFREIGHT_SANITIZE=ON -DFREIGHT_BENCH=OFF "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
supp="$PWD/scripts/sanitize-suppressions"
# intercept_tls_get_addr=0: this runtime guesses where a library's dynamic TLS block starts from a
# header an old C library wrote before it; today's blocks come from malloc, and one that happens to
# start 16 bytes into a page makes the leak checker read a chunk header as that range and crash at
# exit. The blocks stay reachable through the thread's DTV, so no leak goes unseen without it.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
