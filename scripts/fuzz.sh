#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into ./build-fuzz (or $FUZZ_BUILD_DIR), replays each seed
# corpus, then fuzzes each target for FUZZ_SECONDS (default 30). A crash stops the run; its
# input is saved as crash-* in the target's corpus folder, to be fixed and kept as a test case.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFREIGHT_FUZZ=ON >/dev/null
targets=()
for dir in tests/fuzz/corpus/*/; do
  targets+=("fuzz_$(basename "$dir")")
done
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  seeds="tests/fuzz/corpus/${t#fuzz_}"
  echo "== $t: replaying $(ls "$seeds" | wc -l) inputs"
  "$BUILD_DIR/test-bin/$t" -runs=0 "$seeds"
  echo "== $t: fuzzing for ${SECONDS_EACH}s"
  mkdir -p "$work/$t"
  # New inputs go to a scratch corpus; only a crash is written into the tree.
  "$BUILD_DIR/test-bin/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$seeds/" "$work/$t" "$seeds" 2>&1 | tail -n 12
done
