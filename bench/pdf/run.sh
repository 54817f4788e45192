#!/usr/bin/env bash
# Builds and runs the PDF benchmark: 100,000 rows (time, size, peak memory), then 1,000,000 rows
# to show that memory stays flat. Usage: [LEVEL=zlib-level] [NOOUTLINE=1] bench/pdf/run.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target pdf_bench -j2 >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in 100000 1000000; do
  /usr/bin/time -v "$build/bench-bin/pdf_bench" "$n" "$out/bench-$n.pdf" "${LEVEL:-6}" ${NOOUTLINE:+nooutline} 2>"$out/time-$n.txt"
  echo "  file: $(du -h "$out/bench-$n.pdf" | cut -f1)  peak RSS: $(awk '/Maximum resident/ {printf "%.0f MB", $6/1024}' "$out/time-$n.txt")  wall: $(awk -F': ' '/Elapsed/ {print $2}' "$out/time-$n.txt")  cpu: $(awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} END {printf "%.2f s", u+s}' "$out/time-$n.txt")"
  if command -v pdfinfo >/dev/null; then pdfinfo "$out/bench-$n.pdf" >/dev/null; fi
done
