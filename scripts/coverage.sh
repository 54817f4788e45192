#!/usr/bin/env bash
# Builds everything with gcov counters into its own folder (./build-coverage, or
# $COVERAGE_BUILD_DIR), runs the whole test suite there and prints the line and branch coverage
# of the product's sources (src/, apps/, include/) per folder, then in all. Branches that only
# throw or that the compiler made unreachable are left out of the count. Extra arguments go to
# cmake's configure step; JOBS (default: every processor) bounds the build and the test run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_DIR=${COVERAGE_BUILD_DIR:-build-coverage}
JOBS=${JOBS:-$(nproc)}
# Counts name their sources by the paths the compiler was given: keep them absolute, whatever a
# shared compiler cache would make relative.
export CCACHE_BASEDIR=
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Debug -DFREIGHT_COVERAGE=ON -DFREIGHT_BENCH=OFF "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"
find "$BUILD_DIR" -name '*.gcda' -delete  # counts of this run only
# The counters' own complaints (an inline function one program took from another object) go to a
# file, not into the standard error the tests read.
export GCOV_ERROR_FILE="$PWD/$BUILD_DIR/gcov-errors.log"
(cd "$BUILD_DIR" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS")
summary="$BUILD_DIR/coverage-summary.json"
gcovr --root . --object-directory "$BUILD_DIR" -j "$JOBS" \
  --filter 'src/' --filter 'apps/' --filter 'include/' \
  --exclude-throw-branches --exclude-unreachable-branches \
  --json-summary "$summary" >/dev/null
python3 - "$summary" <<'PY'
import collections, json, os, sys

files = json.load(open(sys.argv[1]))["files"]
folders = collections.defaultdict(lambda: [0, 0, 0, 0])
for f in files:
    for key in (os.path.dirname(f["filename"]), "all"):
        t = folders[key]
        t[0] += f["line_covered"]; t[1] += f["line_total"]
        t[2] += f["branch_covered"]; t[3] += f["branch_total"]

def pct(done, total):
    return "%5.1f%%" % (100.0 * done / total) if total else "    -"

print("%-28s %18s %18s" % ("folder", "lines", "branches"))
for name in sorted(k for k in folders if k != "all") + ["all"]:
    l, lt, b, bt = folders[name]
    print("%-28s %6s %5d/%-6d %6s %5d/%-6d" % (name, pct(l, lt), l, lt, pct(b, bt), b, bt))
PY
