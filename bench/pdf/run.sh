#!/usr/bin/env bash
# Builds and runs the PDF benchmark: 100,000 rows (time, size, peak memory), then 1,000,000 rows
# to show that memory stays flat. Usage: bench/pdf/run.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target pdf_bench -j2 >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for n in 100000 1000000; do
  /usr/bin/time -v "$build/bin/pdf_bench" "$n" "$out/bench-$n.pdf" 2>"$out/time-$n.txt"
  echo "  file: $(du -h "$out/bench-$n.pdf" | cut -f1)  peak RSS: $(awk '/Maximum resident/ {printf "%.0f MB", $6/1024}' "$out/time-$n.txt")  wall: $(awk -F': ' '/Elapsed/ {print $2}' "$out/time-$n.txt")"
  if command -v pdfinfo >/dev/null; then pdfinfo "$out/bench-$n.pdf" >/dev/null; fi
done
