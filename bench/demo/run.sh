#!/usr/bin/env bash
# Times `freight db demo` writing about 1,000,000 freight invoices (400,000 purchase orders) into
# a new SQLite database and prints rows per second. Not a test: run it by hand on a quiet machine.
#
#   bench/demo/run.sh [FREIGHT_BINARY] [ORDERS] [SEED]
#
# The database goes to a temporary directory (TMPDIR) and is removed afterwards; KEEP=1 keeps it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/bin/freight}
orders=${2:-400000}
seed=${3:-1}
[ -x "$bin" ] || { echo "no freight binary at $bin (pass its path as the first argument)" >&2; exit 2; }

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

start=$(date +%s.%N)
TIMEFORMAT='%U %S'
{ time "$bin" db demo "$work/demo-db" --orders "$orders" --seed "$seed" --until 2026-11-30 > "$work/summary.txt"; } 2> "$work/cpu.txt"
end=$(date +%s.%N)
cpu=$(tail -1 "$work/cpu.txt" | awk '{ print $1 + $2 }')

cat "$work/summary.txt"
rows=$(sed -n 's/.*rows written: *//p' "$work/summary.txt" | tr -d ,)
invoices=$(sed -n 's/.*freight invoices: *\([0-9,]*\).*/\1/p' "$work/summary.txt" | tr -d ,)
size=$(du -sh "$work/demo-db" | cut -f1)
awk -v s="$start" -v e="$end" -v c="$cpu" -v r="$rows" -v f="$invoices" -v sz="$size" 'BEGIN {
    t = e - s
    printf "elapsed %.1f s (cpu %.1f s); %d rows, %.0f rows/s; %d freight invoices, %.0f freight invoices/s; database %s\n", t, c, r, r / t, f, f / t, sz
}'
[ "${KEEP:-0}" = 1 ] && echo "kept in $work/demo-db"
exit 0
