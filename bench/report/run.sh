#!/bin/bash
# bench/report/run.sh -- the freight statement on SQLite and PostgreSQL, side by side with its
# peers and with the statement it replaced, on one demo database per backend and size.
#
#   bench/report/run.sh [BUILD_DIR]      (default: build; needs bin/freight and bench-bin/report_sql)
# Env: ORDERS (demo purchase orders, default 108000: about 100,000 statement lines on line 1),
#      BIG=1 (also 10 x ORDERS: about 1,000,000 lines; makes a 2 GB SQLite folder once, loads
#      PostgreSQL for a few minutes), BACKENDS (default "sqlite postgres"), RUNS (default 3),
#      DATA (where the SQLite demo folders are made once and kept, default /tmp/freight-bench-data),
#      OUT (results folder, default a new temporary one), ANCHORS=0 (skip the peers),
#      FROM, TO, LINE (the report's period and production line, default 2026-10-01, 2026-11-30, 1).
# A database of your own instead of the demo: SQLITE_DB (a SQLite folder) and PG_DB (a PostgreSQL
#      conninfo) for the first size, SQLITE_DB_BIG and PG_DB_BIG for the BIG one. Nothing is
#      written to them; with both PostgreSQL ones given no throwaway cluster is started.
#
# PostgreSQL runs in a throwaway cluster (tests/pg/pg-cluster.sh), filled with the same demo.
# Each tool runs RUNS times under /usr/bin/time -v, tools in turn (run 1 of every tool, then
# run 2, ...), so that all of them see the same load of a shared machine; the median wall time,
# peak RSS and output size are printed, then every ratio against its goal:
#   query      the statement the client (sqlite3, psql) runs before / now, same rows:  >= 3
#   PDF        ReportLab on our CSV / freight report --pdf:                             >= 8
#   XLSX       freight report --xlsx / the C libxlsxwriter baseline on our CSV:         <= 1.3
#   CSV        freight report --csv / the client running the statement:                <= 1.2
#   memory     peak RSS of every freight run:                                           < 300 MB
#   linear     s per 100,000 lines at both sizes (with BIG=1)
#   page 1     "&Visualiza" to page 1 painted through the report window (bench-bin/window_bench,
#              offscreen; xcb under Xvfb when QT_QPA_PLATFORM=xcb and DISPLAY are set):  <= 0.5 s
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
FREIGHT=$BUILD/bin/freight
REPORT_SQL=$BUILD/bench-bin/report_sql
ANCHORS_DIR=${ANCHORS_DIR:-$ROOT/../shared/bench/anchors}
ANCHORS=${ANCHORS:-1}
ORDERS=${ORDERS:-108000}
BIG=${BIG:-0}
BACKENDS=${BACKENDS:-sqlite postgres}
RUNS=${RUNS:-3}
DATA=${DATA:-/tmp/freight-bench-data}
OUT=${OUT:-$(mktemp -d /tmp/freight-bench.XXXXXX)}
PY=/usr/bin/python3  # the Debian interpreter that has the peers' modules
FROM=${FROM:-2026-10-01} TO=${TO:-2026-11-30} LINE=${LINE:-1}
SQLITE_DB=${SQLITE_DB:-} SQLITE_DB_BIG=${SQLITE_DB_BIG:-} PG_DB=${PG_DB:-} PG_DB_BIG=${PG_DB_BIG:-}
mkdir -p "$OUT" "$DATA"

need=()
for p in python3-reportlab python3-openpyxl python3-xlsxwriter time sqlite3 postgresql-client libxlsxwriter-dev fonts-liberation2 poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
[ -x "$FREIGHT" ] && [ -x "$REPORT_SQL" ] || { echo "build freight and report_sql in $BUILD first" >&2; exit 2; }
if [ "$ANCHORS" = 1 ]; then
  [ -f "$ANCHORS_DIR/reportlab_statement.py" ] || { echo "no anchor scripts at $ANCHORS_DIR (ANCHORS=0 skips them)" >&2; exit 2; }
  gcc -O2 -Wall -o "$OUT/xlsx_c" "$ANCHORS_DIR/xlsx_c.c" $(pkg-config --cflags --libs xlsxwriter)
fi

SIZES=$ORDERS
[ "$BIG" = 1 ] && SIZES="$ORDERS $((ORDERS * 10))"

PG_DIR=
cleanup() { [ -n "$PG_DIR" ] && "$ROOT/tests/pg/pg-cluster.sh" stop "$PG_DIR" >/dev/null 2>&1 || true; }
trap cleanup EXIT
if [[ " $BACKENDS " == *" postgres "* ]] && { [ -z "$PG_DB" ] || { [ "$BIG" = 1 ] && [ -z "$PG_DB_BIG" ]; }; }; then
  PG_DIR=$OUT/pg
  "$ROOT/tests/pg/pg-cluster.sh" start "$PG_DIR" > /dev/null
  PG_BASE=$(cat "$PG_DIR/conninfo")
fi

# database KIND ORDERS: the target naming the demo database of that size, made when missing.
database() {
  local kind=$1 orders=$2 target own
  if [ "$orders" = "$ORDERS" ]; then
    own=$([ "$kind" = sqlite ] && echo "$SQLITE_DB" || echo "$PG_DB")
  else
    own=$([ "$kind" = sqlite ] && echo "$SQLITE_DB_BIG" || echo "$PG_DB_BIG")
  fi
  if [ -n "$own" ]; then
    echo "$own"
    return
  fi
  if [ "$kind" = sqlite ]; then
    target=$DATA/sqlite-$orders
    if [ ! -d "$target" ]; then
      echo "creating the SQLite demo database $target ($orders orders) ..." >&2
      "$FREIGHT" db demo "$target.part" --orders "$orders" --until "$TO" > "$OUT/demo-sqlite-$orders.log" 2>&1
      mv "$target.part" "$target"
    fi
  else
    target="${PG_BASE/dbname=postgres/dbname=demo$orders}"
    if ! psql "$target" -XAtqc "select 1 from orvel_pec.ordem_compra_gado limit 1" > /dev/null 2>&1; then
      echo "loading the PostgreSQL demo database ($orders orders) ..." >&2
      psql "$PG_BASE" -Xqc "create database demo$orders" > /dev/null
      "$FREIGHT" db demo "$target" --orders "$orders" --until "$TO" > "$OUT/demo-postgres-$orders.log" 2>&1
      # What autovacuum would have done by the time a real database is queried: the visibility
      # map that lets the covering indexes answer alone. A vacuum that starts while the loader's
      # session is still closing cannot mark the pages, so check that it did.
      local i
      for i in $(seq 10); do
        psql "$target" -Xqc "vacuum analyze" > /dev/null
        [ "$(psql "$target" -XAtc "select relallvisible * 10 >= relpages * 9 from pg_class
                                   where oid = 'orvel_pec.animal_lote_abate'::regclass")" = t ] && break
        sleep 1
      done
    fi
  fi
  echo "$target"
}

declare -A WALL CPU RSS SIZE ROWS PAGE1
median() { sort -g | awk '{v[NR]=$1} END{printf "%.2f", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
cputime() { awk -F': ' '/User time|System time/{s+=$2} END{print s}' "$1"; }
elapsed() { awk -F': ' '/Elapsed \(wall clock\)/{n=split($2,a,":"); s=0; for(k=1;k<=n;k++) s=s*60+a[k]; print s}' "$1"; }

# measure KEY: runs the tools named in TOOLS (array of "name|command|output") RUNS times in turn.
measure() {
  local key=$1 entry name c f i
  for i in $(seq "$RUNS"); do
    for entry in "${TOOLS[@]}"; do
      IFS='|' read -r name c f <<< "$entry"
      /usr/bin/time -v -o "$OUT/$key-$name.time$i" bash -c "$c" > /dev/null 2> "$OUT/$key-$name.err" ||
        { echo "FAILED: $c" >&2; cat "$OUT/$key-$name.err" >&2; exit 1; }
    done
  done
  for entry in "${TOOLS[@]}"; do
    IFS='|' read -r name c f <<< "$entry"
    WALL[$key-$name]=$(for i in $(seq "$RUNS"); do elapsed "$OUT/$key-$name.time$i"; done | median)
    CPU[$key-$name]=$(for i in $(seq "$RUNS"); do cputime "$OUT/$key-$name.time$i"; done | median)
    RSS[$key-$name]=$(cat "$OUT/$key-$name".time* | awk -F': ' '/Maximum resident set size/{if($2>m)m=$2} END{printf "%.1f", m/1024}')
    SIZE[$key-$name]=$(awk -v b="$(stat -c %s "$f")" 'BEGIN{printf "%.2f", b/1048576}')
    local pages=-
    [ "${f##*.}" = pdf ] && pages=$(pdfinfo "$f" | awk '/^Pages:/{print $2}')
    printf "%-34s %9s %9s %9s %9s %7s\n" "$key-$name" "${WALL[$key-$name]}" "${CPU[$key-$name]}" "${RSS[$key-$name]}" "${SIZE[$key-$name]}" "$pages" | tee -a "$OUT/results.txt"
  done
}

printf "machine: %s cpu, %s; load at start: %s\n" "$(nproc)" "$(awk -F': ' '/model name/{print $2; exit}' /proc/cpuinfo)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)" | tee "$OUT/results.txt"
# cpu_s: user + system time of the client process (a PostgreSQL client's figure leaves out the server).
printf "%-34s %9s %9s %9s %9s %7s\n" tool median_s cpu_s peak_MB out_MB pages | tee -a "$OUT/results.txt"

for orders in $SIZES; do
  for kind in $BACKENDS; do
    target=$(database "$kind" "$orders")
    key=$kind-$orders
    ARGS="--database '$target' --line $LINE --from $FROM --to $TO"
    if [ "$kind" = sqlite ]; then
      "$REPORT_SQL" --sqlite "$target" $FROM $TO $LINE > "$OUT/$key-current.sql"
      "$REPORT_SQL" --yardstick --sqlite "$target" $FROM $TO $LINE > "$OUT/$key-yardstick.sql"
      client() { echo "sqlite3 -batch < $OUT/$key-$1.sql > $OUT/$key-client-$1.csv"; }
    else
      "$REPORT_SQL" --postgres $FROM $TO $LINE > "$OUT/$key-current.sql"
      "$REPORT_SQL" --yardstick --postgres $FROM $TO $LINE > "$OUT/$key-yardstick.sql"
      client() { echo "psql '$target' -Xq --csv -f $OUT/$key-$1.sql > $OUT/$key-client-$1.csv"; }
    fi
    TOOLS=(
      "client-yardstick|$(client yardstick)|$OUT/$key-client-yardstick.csv"
      "client-current|$(client current)|$OUT/$key-client-current.csv"
      "freight-csv|$FREIGHT report $ARGS --csv $OUT/$key.csv|$OUT/$key.csv"
      "freight-pdf|$FREIGHT report $ARGS --pdf $OUT/$key.pdf|$OUT/$key.pdf"
      "freight-xlsx|$FREIGHT report $ARGS --xlsx $OUT/$key.xlsx|$OUT/$key.xlsx"
    )
    measure "$key"
    if [ -x "$BUILD/bench-bin/window_bench" ]; then
      "$BUILD/bench-bin/window_bench" "$target" $FROM $TO $LINE --runs "$RUNS" > "$OUT/$key-window.txt" 2> "$OUT/$key-window.err" ||
        { echo "FAILED: window_bench $key" >&2; cat "$OUT/$key-window.err" >&2; exit 1; }
      PAGE1[$key]=$(awk '/^median Visualiza/{print $6}' "$OUT/$key-window.txt")
      printf "%-34s %9s\n" "$key-window-page1" "$(awk -v m="${PAGE1[$key]}" 'BEGIN{printf "%.3f", m / 1000}')" | tee -a "$OUT/results.txt"
    fi
    ROWS[$key]=$(($(wc -l < "$OUT/$key.csv") - 1))
    # Sums taken in another order can differ in a REAL's last digit on a database of one's own.
    same=$("$PY" "$HERE/compare_csv.py" "$OUT/$key-client-yardstick.csv" "$OUT/$key-client-current.csv") ||
      { echo "the statement and its yardstick give different rows on $key: $same" | tee -a "$OUT/results.txt"; exit 1; }
    echo "$key, yardstick against current statement: $same" | tee -a "$OUT/results.txt"
  done
  # The peers read our CSV of the same rows (the backends' CSVs are equal, or differ only in a
  # number's last digit: binary against decimal arithmetic).
  first=$(echo $BACKENDS | cut -d' ' -f1)-$orders
  for other in $BACKENDS; do
    [ "$other-$orders" = "$first" ] && continue
    same=$("$PY" "$HERE/compare_csv.py" "$OUT/$first.csv" "$OUT/$other-$orders.csv") ||
      { echo "the backends give different rows at $orders orders: $same" | tee -a "$OUT/results.txt"; exit 1; }
    echo "$first against $other-$orders: $same" | tee -a "$OUT/results.txt"
  done
  if [ "$ANCHORS" = 1 ]; then
    csv=$OUT/$first.csv
    TOOLS=(
      "reportlab|$PY $ANCHORS_DIR/reportlab_statement.py $csv $OUT/reportlab-$orders.pdf|$OUT/reportlab-$orders.pdf"
      "libxlsxwriter-c|$OUT/xlsx_c $csv $OUT/libxlsxwriter-c-$orders.xlsx|$OUT/libxlsxwriter-c-$orders.xlsx"
    )
    measure "peers-$orders"
  fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v v="$1" -v lim="$2" -v op="$3" 'BEGIN{ ok = (op == "le") ? v <= lim : v >= lim; print ok ? "met" : "MISSED" }'; }
{
echo
echo "goals (median wall times of this run):"
for orders in $SIZES; do
  for kind in $BACKENDS; do
    k=$kind-$orders
    echo "  $k: ${ROWS[$k]} lines"
    r=$(ratio "${WALL[$k-client-yardstick]}" "${WALL[$k-client-current]}")
    echo "    query, client: before ${WALL[$k-client-yardstick]} s / now ${WALL[$k-client-current]} s = $r   (goal >= 3: $(verdict "$r" 3 ge))"
    [ "$kind" = sqlite ] && echo "    query, client cpu: before ${CPU[$k-client-yardstick]} s / now ${CPU[$k-client-current]} s = $(ratio "${CPU[$k-client-yardstick]}" "${CPU[$k-client-current]}")"
    r=$(ratio "${WALL[$k-freight-csv]}" "${WALL[$k-client-current]}")
    echo "    CSV / client                   = $r   (goal <= 1.2: $(verdict "$r" 1.2 le))"
    if [ "$ANCHORS" = 1 ]; then
      r=$(ratio "${WALL[peers-$orders-reportlab]}" "${WALL[$k-freight-pdf]}")
      echo "    ReportLab / PDF                = $r   (goal >= 8: $(verdict "$r" 8 ge))"
      r=$(ratio "${WALL[$k-freight-xlsx]}" "${WALL[peers-$orders-libxlsxwriter-c]}")
      echo "    XLSX / C libxlsxwriter         = $r   (goal <= 1.3: $(verdict "$r" 1.3 le))"
    fi
    [ -n "${PAGE1[$k]:-}" ] &&
      echo "    page 1 through the window      = ${PAGE1[$k]} ms   (goal <= 500: $(verdict "${PAGE1[$k]}" 500 le))"
    for t in csv pdf xlsx; do
      per=$(awk -v s="${WALL[$k-freight-$t]}" -v n="${ROWS[$k]}" 'BEGIN{printf "%.2f", (n > 0) ? s * 100000 / n : 0}')
      echo "    $t: $per s per 100,000 lines, peak ${RSS[$k-freight-$t]} MB (goal < 300: $(verdict "${RSS[$k-freight-$t]}" 300 le))"
    done
  done
done
echo "results in $OUT"
} | tee -a "$OUT/results.txt"
