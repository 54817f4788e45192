#!/bin/bash
# bench/report/run.sh -- `freight report` side by side with its peers on one demo database.
#
#   bench/report/run.sh [BUILD_DIR]      (default: build; needs bin/freight and bin/report_sql)
# Env: ORDERS (demo purchase orders, default 108000: about 100,000 statement lines on line 1),
#      DB (database folder, made once, default /tmp/freight-bench-db-$ORDERS), RUNS (default 3),
#      OUT (results folder, default a new temporary one).
#
# Measures, each under /usr/bin/time -v (median wall time, peak RSS, output size):
#   freight report --csv / --pdf / --xlsx on the statement of production line 1 over the demo period;
#   the sqlite3 client alone running the same statement to CSV (report_sql prints the script);
#   the anchor peers on our own CSV: ReportLab PDF, openpyxl, Python XlsxWriter, C libxlsxwriter.
# Then prints the ratios against the goals, with and without the query's own time.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-$ROOT/build}
FREIGHT=$BUILD/bin/freight
REPORT_SQL=$BUILD/bin/report_sql
ANCHORS=${ANCHORS:-$ROOT/../shared/bench/anchors}
ORDERS=${ORDERS:-108000}
DB=${DB:-/tmp/freight-bench-db-$ORDERS}
RUNS=${RUNS:-3}
OUT=${OUT:-$(mktemp -d /tmp/freight-bench.XXXXXX)}
PY=/usr/bin/python3  # the Debian interpreter that has the peers' modules
FROM=2026-10-01 TO=2026-11-30 LINE=1
mkdir -p "$OUT"

need=()
for p in python3-reportlab python3-openpyxl python3-xlsxwriter time sqlite3 libxlsxwriter-dev fonts-liberation2 poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
[ -x "$FREIGHT" ] && [ -x "$REPORT_SQL" ] || { echo "build freight and report_sql in $BUILD first" >&2; exit 2; }
[ -f "$ANCHORS/reportlab_statement.py" ] || { echo "no anchor scripts at $ANCHORS" >&2; exit 2; }

if [ ! -d "$DB" ]; then
  echo "creating the demo database $DB ($ORDERS orders) ..."
  "$FREIGHT" db demo "$DB" --orders "$ORDERS" > "$OUT/demo.log"
fi
gcc -O2 -Wall -o "$OUT/xlsx_c" "$ANCHORS/xlsx_c.c" $(pkg-config --cflags --libs xlsxwriter)
"$REPORT_SQL" "$DB" "$FROM" "$TO" "$LINE" > "$OUT/statement.sql"
# Our CSV is the peers' input.
"$FREIGHT" report --database "$DB" --line $LINE --from $FROM --to $TO --csv "$OUT/rows.csv" > /dev/null
ROWS=$(($(wc -l < "$OUT/rows.csv") - 1))

ARGS="--database $DB --line $LINE --from $FROM --to $TO"
cmd() {
  case $1 in
    sqlite3-client)  echo "sqlite3 -batch < $OUT/statement.sql > $OUT/client.csv" ;;
    freight-csv)     echo "$FREIGHT report $ARGS --csv $OUT/freight.csv" ;;
    freight-pdf)     echo "$FREIGHT report $ARGS --pdf $OUT/freight.pdf" ;;
    freight-xlsx)    echo "$FREIGHT report $ARGS --xlsx $OUT/freight.xlsx" ;;
    reportlab)       echo "$PY $ANCHORS/reportlab_statement.py $OUT/rows.csv $OUT/reportlab.pdf" ;;
    openpyxl)        echo "$PY $ANCHORS/xlsx_openpyxl.py $OUT/rows.csv $OUT/openpyxl.xlsx" ;;
    xlsxwriter-py)   echo "$PY $ANCHORS/xlsx_xlsxwriter.py $OUT/rows.csv $OUT/xlsxwriter-py.xlsx" ;;
    libxlsxwriter-c) echo "$OUT/xlsx_c $OUT/rows.csv $OUT/libxlsxwriter-c.xlsx" ;;
  esac
}
output() {
  case $1 in
    sqlite3-client) echo "$OUT/client.csv" ;; freight-csv) echo "$OUT/freight.csv" ;;
    freight-pdf) echo "$OUT/freight.pdf" ;; freight-xlsx) echo "$OUT/freight.xlsx" ;;
    reportlab) echo "$OUT/reportlab.pdf" ;; *) echo "$OUT/$1.xlsx" ;;
  esac
}

declare -A WALL RSS SIZE
printf "%s rows of the statement (line %s, %s..%s), %s runs each, %s cpu\n" "$ROWS" $LINE $FROM $TO "$RUNS" "$(nproc)" | tee "$OUT/results.txt"
printf "%-16s %9s %9s %9s %7s\n" tool median_s peak_MB out_MB pages | tee -a "$OUT/results.txt"
for t in sqlite3-client freight-csv freight-pdf reportlab freight-xlsx libxlsxwriter-c xlsxwriter-py openpyxl; do
  c=$(cmd $t)
  for i in $(seq "$RUNS"); do
    /usr/bin/time -v -o "$OUT/$t.time$i" bash -c "$c" > /dev/null 2> "$OUT/$t.err" || { echo "FAILED: $c" >&2; cat "$OUT/$t.err" >&2; exit 1; }
  done
  WALL[$t]=$(for i in $(seq "$RUNS"); do
      awk -F': ' '/Elapsed \(wall clock\)/{n=split($2,a,":"); s=0; for(k=1;k<=n;k++) s=s*60+a[k]; print s}' "$OUT/$t.time$i"
    done | sort -g | awk '{v[NR]=$1} END{printf "%.2f", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  RSS[$t]=$(cat "$OUT/$t".time* | awk -F': ' '/Maximum resident set size/{if($2>m)m=$2} END{printf "%.1f", m/1024}')
  f=$(output $t)
  SIZE[$t]=$(awk -v b="$(stat -c %s "$f")" 'BEGIN{printf "%.2f", b/1048576}')
  pages=-; [ "${f##*.}" = pdf ] && pages=$(pdfinfo "$f" | awk '/^Pages:/{print $2}')
  printf "%-16s %9s %9s %9s %7s\n" $t "${WALL[$t]}" "${RSS[$t]}" "${SIZE[$t]}" "$pages" | tee -a "$OUT/results.txt"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v v="$1" -v lim="$2" -v op="$3" 'BEGIN{ ok = (op == "le") ? v <= lim : v >= lim; print ok ? "met" : "MISSED" }'; }
{
echo
echo "goals:"
r=$(ratio "${WALL[freight-csv]}" "${WALL[sqlite3-client]}")
echo "  CSV time / sqlite3 client        = $r   (goal <= 1.3: $(verdict "$r" 1.3 le))"
r=$(ratio "${WALL[reportlab]}" "${WALL[freight-pdf]}")
echo "  ReportLab time / freight PDF     = $r   (goal >= 4: $(verdict "$r" 4 ge))"
r=$(ratio "${SIZE[freight-pdf]}" "${SIZE[reportlab]}")
echo "  freight PDF size / ReportLab     = $r   (goal < 1: $(verdict "$r" 0.999 le))"
r=$(ratio "${WALL[freight-xlsx]}" "${WALL[libxlsxwriter-c]}")
echo "  XLSX time / C libxlsxwriter      = $r   (goal <= 1.5: $(verdict "$r" 1.5 le))"
# freight reads the database; the peers read a ready CSV. Our CSV run is the query plus a
# trivial write, so taking it away leaves what the engine and the writer cost.
pdf_only=$(awk -v a="${WALL[freight-pdf]}" -v b="${WALL[freight-csv]}" 'BEGIN{printf "%.2f", a - b}')
xlsx_only=$(awk -v a="${WALL[freight-xlsx]}" -v b="${WALL[freight-csv]}" 'BEGIN{printf "%.2f", a - b}')
r=$(ratio "${WALL[reportlab]}" "$pdf_only")
echo "  ReportLab / freight PDF less the query ($pdf_only s) = $r   (goal >= 4: $(verdict "$r" 4 ge))"
r=$(ratio "$xlsx_only" "${WALL[libxlsxwriter-c]}")
echo "  freight XLSX less the query ($xlsx_only s) / C     = $r   (goal <= 1.5: $(verdict "$r" 1.5 le))"
echo "  peak RSS PDF ${RSS[freight-pdf]} MB, XLSX ${RSS[freight-xlsx]} MB (goal < 300 MB at 100k: $(verdict "${RSS[freight-pdf]}" 300 le) / $(verdict "${RSS[freight-xlsx]}" 300 le))"
echo "results in $OUT"
} | tee -a "$OUT/results.txt"
