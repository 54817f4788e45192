#!/bin/bash
# bench/report/run.sh -- the freight statement on SQLite and PostgreSQL, side by side with its
# peers and with the statement it replaced, on one demo database per backend and size.
#
#   bench/report/run.sh [BUILD_DIR]      (default: build; needs bin/freight and bench-bin/report_sql)
# Env: SIZES (demo purchase orders per size, default "1080 10800 108000": about 1,000, 10,000 and
#      100,000 statement lines on line 1; ORDERS=N alone runs one size), BIG=1 (also 10 x the
#      largest: about 1,000,000 lines; makes a 2 GB SQLite folder once, loads PostgreSQL for a few
#      minutes), BACKENDS (default "sqlite postgres"), RUNS (default 3), CPUS (a taskset core
#      list such as 2-5: every tool and the PostgreSQL server run on those cores only),
#      DATA (where the SQLite demo folders are made once and kept, default /tmp/freight-bench-data),
#      OUT (results folder, default a new temporary one), ANCHORS=0 (skip the peers),
#      FROM, TO, LINE (the report's period and production line, default 2026-10-01, 2026-11-30, 1).
# A database of your own instead of the demo: SQLITE_DB (a SQLite folder) and PG_DB (a PostgreSQL
#      conninfo) for the first size, SQLITE_DB_BIG and PG_DB_BIG for the BIG one. Nothing is
#      written to them; with both PostgreSQL ones given no throwaway cluster is started.
# PG_CLUSTER: the conninfo of a running cluster of your own (dbname=postgres) to keep the
#      PostgreSQL demo databases between runs (demoN made there when missing) instead of a
#      throwaway cluster loaded anew each time.
#
# PostgreSQL runs in a throwaway cluster (tests/pg/pg-cluster.sh), filled with the same demo.
# Each tool runs RUNS times under /usr/bin/time -v, tools in turn (run 1 of every tool, then
# run 2, ...), so that all of them see the same load of a shared machine; the median wall time,
# peak RSS and output size are printed, then every ratio against its goal:
#   floor      the statement in the client / the client reading every column the statement
#              reads of its 17 tables once (a count of each column, whole tables):     <= 3
#   PG/SQLite  the statement in psql / in sqlite3 on the same data, per size:           <= 2
#   session    floor and PG/SQLite again, each statement run RUNS times inside one client
#              session, rows thrown away (no client start, no CSV writing; at 1,000 lines the
#              client's start is most of the wall time)
#   10,000     the statement in psql at the size nearest 10,000 lines:                 < 1 s
#   peers      the whole job of a peer (the client's statement to CSV, then ReportLab or
#              XlsxWriter in Python, or the C libxlsxwriter, on that CSV) / freight:   > 1
#   PDF        ReportLab on our CSV / freight report --pdf:                             >= 8
#   XLSX       freight report --xlsx / the C libxlsxwriter baseline on our CSV:         <= 1.3
#   CSV        freight report --csv / the client running the statement:                <= 1.2
#   memory     peak RSS of every freight run:                                           < 300 MB
#   linear     s per 100,000 lines at every size
#   page 1     "&Visualiza" to page 1 painted through the report window (bench-bin/window_bench,
#              offscreen; xcb under Xvfb when QT_QPA_PLATFORM=xcb and DISPLAY are set):  <= 0.5 s
#   last page  the window's last page (window_bench --all) / freight report --pdf:      <= 1.5
# The statement it replaced (src/yardstick/YardstickStatement.cpp) runs beside it as a check that
# the rows are the same; its time is printed without a goal.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
FREIGHT=$BUILD/bin/freight
REPORT_SQL=$BUILD/bench-bin/report_sql
ANCHORS_DIR=${ANCHORS_DIR:-$ROOT/../shared/bench/anchors}
ANCHORS=${ANCHORS:-1}
SIZES=${SIZES:-${ORDERS:-1080 10800 108000}}
BIG=${BIG:-0}
CPUS=${CPUS:-}
BACKENDS=${BACKENDS:-sqlite postgres}
RUNS=${RUNS:-3}
DATA=${DATA:-/tmp/freight-bench-data}
OUT=${OUT:-$(mktemp -d /tmp/freight-bench.XXXXXX)}
PY=/usr/bin/python3  # the Debian interpreter that has the peers' modules
FROM=${FROM:-2026-10-01} TO=${TO:-2026-11-30} LINE=${LINE:-1}
SQLITE_DB=${SQLITE_DB:-} SQLITE_DB_BIG=${SQLITE_DB_BIG:-} PG_DB=${PG_DB:-} PG_DB_BIG=${PG_DB_BIG:-}
PG_BASE=${PG_CLUSTER:-}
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

LARGEST=$(echo $SIZES | tr ' ' '\n' | sort -n | tail -1)
[ "$BIG" = 1 ] && SIZES="$SIZES $((LARGEST * 10))"
PIN=
if [ -n "$CPUS" ]; then
  PIN="taskset -c $CPUS"
  $PIN true || { echo "cannot pin to cores $CPUS" >&2; exit 2; }
fi

PG_DIR=
cleanup() { [ -n "$PG_DIR" ] && "$ROOT/tests/pg/pg-cluster.sh" stop "$PG_DIR" >/dev/null 2>&1 || true; }
trap cleanup EXIT
if [ -z "$PG_BASE" ] && [[ " $BACKENDS " == *" postgres "* ]] && { [ -z "$PG_DB" ] || { [ "$BIG" = 1 ] && [ -z "$PG_DB_BIG" ]; }; }; then
  PG_DIR=$OUT/pg
  $PIN "$ROOT/tests/pg/pg-cluster.sh" start "$PG_DIR" > /dev/null
  PG_BASE=$(cat "$PG_DIR/conninfo")
fi

# database KIND ORDERS: the target naming the demo database of that size, made when missing.
database() {
  local kind=$1 orders=$2 target own
  if [ "$BIG" = 1 ] && [ "$orders" = "$((LARGEST * 10))" ]; then
    own=$([ "$kind" = sqlite ] && echo "$SQLITE_DB_BIG" || echo "$PG_DB_BIG")
  else
    own=$([ "$kind" = sqlite ] && echo "$SQLITE_DB" || echo "$PG_DB")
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

# The scan floor: every column the statement reads, of every row of its 17 tables, read once
# (a count of each column makes the backend look at each value). One row of output.
FLOOR_TABLES=(
  "orvel_pec.lote_abate|id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat"
  "orvel_pec.ordem_compra_gado|id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete"
  "orvel_pec.lote_abate_preco|id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario"
  "orvel_pec.tipificacao_gado|id_tipificacao_gado"
  "orvel_pec.especie_gado|id_especie_gado, descricao, sexo"
  "orvel_pec.animal_lote_abate|id_lote_abate, sexo, peso_vivo, peso_carcaca"
  "orvel_ven.entidade|id_entidade, codigo_entidade, nome"
  "orvel_fis.empresa|codigo_empresa"
  "orvel_pec.parametros|codigo_empresa, aliquota_funrural"
  "orvel_pec.parametro_ordem_compra_gado|codigo_empresa, unidade_compra"
  "orvel_pec.fundesa_especie|codigo_empresa, id_especie_gado, valor_cabeca"
  "orvel_pec.nota_fiscal_produtor|id_nota_fiscal_produtor, id_ordem_compra_gado"
  "orvel_pec.item_nota_fiscal_produtor|id_nota_fiscal_produtor, quantidade"
  "orvel_mat.nota_entrada|sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento"
  "orvel_mat.nota_entrada_documentos|sequencial_nota_entrada, id_nota_fiscal_produtor"
  "orvel_mat.fornecedor|codigo_fornecedor, razao_social"
  "orvel_fin.cidade|id_cidade, descricao, uf"
)
floor_sql() {
  local entry table cols parts=()
  for entry in "${FLOOR_TABLES[@]}"; do
    IFS='|' read -r table cols <<< "$entry"
    parts+=("select count(*) + $(echo "$cols" | sed 's/\([a-z_][a-z_]*\)/count(\1)/g; s/, / + /g') n from $table")
  done
  local IFS=$'\n'
  echo "select sum(n) from ("
  echo "${parts[*]}" | sed '2,$s/^/union all /'
  echo ") t;"
}

declare -A WALL CPU RSS SIZE ROWS PAGE1 LAST
median() { sort -g | awk '{v[NR]=$1} END{printf "%.2f", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
cputime() { awk -F': ' '/User time|System time/{s+=$2} END{print s}' "$1"; }
elapsed() { awk -F': ' '/Elapsed \(wall clock\)/{n=split($2,a,":"); s=0; for(k=1;k<=n;k++) s=s*60+a[k]; print s}' "$1"; }

# measure KEY: runs the tools named in TOOLS (array of "name|command|output") RUNS times in turn.
measure() {
  local key=$1 entry name c f i
  for i in $(seq "$RUNS"); do
    for entry in "${TOOLS[@]}"; do
      IFS='|' read -r name c f <<< "$entry"
      $PIN /usr/bin/time -v -o "$OUT/$key-$name.time$i" bash -c "$c" > /dev/null 2> "$OUT/$key-$name.err" ||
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

# session KIND TARGET NAME: the server's side of a client script: its statement run RUNS times in
# one client session, rows thrown away, timed by the client itself (sqlite3 .timer: one line per
# statement; psql \timing: one line per command, summed between the @run marks),
# so that neither the client's start nor its writing of the CSV is counted. Median seconds.
session() {
  local kind=$1 target=$2 name=$3 script=$OUT/$key-$name.sql run=$OUT/$key-$name.session.sql i
  {
    if [ "$kind" = sqlite ]; then
      grep -E '^(ATTACH|\.parameter)' "$script"; echo ".output /dev/null"; echo ".timer on"
      for i in $(seq "$RUNS"); do grep -Ev '^(ATTACH|\.)' "$script"; done
    else
      grep -E '^\\' "$script"; echo '\o /dev/null'; echo '\timing on'
      for i in $(seq "$RUNS"); do echo '\echo @run'; grep -Ev '^\\' "$script"; done
    fi
  } > "$run"
  if [ "$kind" = sqlite ]; then
    $PIN sqlite3 -batch < "$run"
  else
    $PIN psql "$target" -Xq -f "$run"
  fi 2>&1 | awk '/^@run/{ if (n++) print t; t = 0; next }
                 /^Run Time: real/{ print $4 } /^Time: /{ t += $2 / 1000 }
                 /ERROR|Error/{ print "FAILED: " $0 > "/dev/stderr"; exit 1 }
                 END{ if (n) print t }' | sort -g | awk '{v[NR]=$1} END{printf "%.3f", (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
declare -A SESSION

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
      { grep '^ATTACH' "$OUT/$key-current.sql"; echo ".headers on"; echo ".mode csv"; floor_sql; } > "$OUT/$key-floor.sql"
      client() { echo "sqlite3 -batch < $OUT/$key-$1.sql > $OUT/$key-client-$1.csv"; }
    else
      "$REPORT_SQL" --postgres $FROM $TO $LINE > "$OUT/$key-current.sql"
      "$REPORT_SQL" --yardstick --postgres $FROM $TO $LINE > "$OUT/$key-yardstick.sql"
      floor_sql > "$OUT/$key-floor.sql"
      client() { echo "psql '$target' -Xq --csv -f $OUT/$key-$1.sql > $OUT/$key-client-$1.csv"; }
    fi
    TOOLS=(
      "client-floor|$(client floor)|$OUT/$key-client-floor.csv"
      "client-yardstick|$(client yardstick)|$OUT/$key-client-yardstick.csv"
      "client-current|$(client current)|$OUT/$key-client-current.csv"
      "freight-csv|$FREIGHT report $ARGS --csv $OUT/$key.csv|$OUT/$key.csv"
      "freight-pdf|$FREIGHT report $ARGS --pdf $OUT/$key.pdf|$OUT/$key.pdf"
      "freight-xlsx|$FREIGHT report $ARGS --xlsx $OUT/$key.xlsx|$OUT/$key.xlsx"
    )
    measure "$key"
    for name in floor current; do
      SESSION[$key-$name]=$(session "$kind" "$target" "$name")
      printf "%-34s %9s\n" "$key-session-$name" "${SESSION[$key-$name]}" | tee -a "$OUT/results.txt"
    done
    if [ -x "$BUILD/bench-bin/window_bench" ]; then
      # Page 1 and the last page of the whole preview, every slice read through the window.
      $PIN "$BUILD/bench-bin/window_bench" "$target" $FROM $TO $LINE --runs "$RUNS" --all > "$OUT/$key-window.txt" 2> "$OUT/$key-window.err" ||
        { echo "FAILED: window_bench $key" >&2; cat "$OUT/$key-window.err" >&2; exit 1; }
      PAGE1[$key]=$(awk '/^median Visualiza/{print $6}' "$OUT/$key-window.txt")
      LAST[$key]=$(awk '/^median Visualiza/{print $11}' "$OUT/$key-window.txt")
      printf "%-34s %9s\n" "$key-window-page1" "$(awk -v m="${PAGE1[$key]}" 'BEGIN{printf "%.3f", m / 1000}')" | tee -a "$OUT/results.txt"
      printf "%-34s %9s\n" "$key-window-last-page" "$(awk -v m="${LAST[$key]}" 'BEGIN{printf "%.3f", m / 1000}')" | tee -a "$OUT/results.txt"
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
      "xlsxwriter-py|$PY $ANCHORS_DIR/xlsx_xlsxwriter.py $csv $OUT/xlsxwriter-py-$orders.xlsx|$OUT/xlsxwriter-py-$orders.xlsx"
    )
    measure "peers-$orders"
  fi
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { awk -v v="$1" -v lim="$2" -v op="$3" 'BEGIN{ ok = (op == "le") ? v <= lim : v >= lim; print ok ? "met" : "MISSED" }'; }
# statement_ratios FLOOR-LABEL PG-LABEL STATEMENT FLOOR SQLITE-STATEMENT: the statement against
# its scan floor and, for PostgreSQL when SQLite ran the same size, against SQLite's.
statement_ratios() {
  local r
  r=$(ratio "$3" "$4")
  echo "    $1 = $r   (goal <= 3: $(verdict "$r" 3 le))"
  if [ "$kind" = postgres ] && [ -n "$5" ]; then
    r=$(ratio "$3" "$5")
    echo "    $2 = $r   (goal <= 2: $(verdict "$r" 2 le))"
  fi
}
{
echo
echo "goals (median wall times of this run):"
for orders in $SIZES; do
  for kind in $BACKENDS; do
    k=$kind-$orders
    echo "  $k: ${ROWS[$k]} lines"
    st=${WALL[$k-client-current]}
    echo "    statement in the client: $st s (cpu ${CPU[$k-client-current]} s); the replaced one ${WALL[$k-client-yardstick]} s; scan floor ${WALL[$k-client-floor]} s"
    statement_ratios "statement / scan floor        " "PostgreSQL / SQLite statement " \
      "$st" "${WALL[$k-client-floor]}" "${WALL[sqlite-$orders-client-current]:-}"
    # The same without the client's start and CSV writing: the statement in one session.
    ss=${SESSION[$k-current]}
    echo "    in one session: statement $ss s, scan floor ${SESSION[$k-floor]} s"
    statement_ratios "session statement / floor     " "session PostgreSQL / SQLite   " \
      "$ss" "${SESSION[$k-floor]}" "${SESSION[sqlite-$orders-current]:-}"
    [ "$kind" = postgres ] && [ "${ROWS[$k]}" -ge 5000 ] && [ "${ROWS[$k]}" -le 20000 ] &&
      echo "    statement at ${ROWS[$k]} lines    = $st s   (goal < 1 s: $(verdict "$st" 1 le))"
    r=$(ratio "${WALL[$k-freight-csv]}" "${WALL[$k-client-current]}")
    echo "    CSV / client                   = $r   (goal <= 1.2: $(verdict "$r" 1.2 le))"
    if [ "$ANCHORS" = 1 ]; then
      r=$(ratio "${WALL[peers-$orders-reportlab]}" "${WALL[$k-freight-pdf]}")
      echo "    ReportLab / PDF                = $r   (goal >= 8: $(verdict "$r" 8 ge))"
      r=$(ratio "${WALL[$k-freight-xlsx]}" "${WALL[peers-$orders-libxlsxwriter-c]}")
      echo "    XLSX / C libxlsxwriter         = $r   (goal <= 1.3: $(verdict "$r" 1.3 le))"
      # A peer's whole job: the client's statement to CSV, then the writer on it.
      for peer in "client CSV|0|freight-csv" "ReportLab|${WALL[peers-$orders-reportlab]}|freight-pdf" \
                  "XlsxWriter|${WALL[peers-$orders-xlsxwriter-py]}|freight-xlsx" "C libxlsxwriter|${WALL[peers-$orders-libxlsxwriter-c]}|freight-xlsx"; do
        IFS='|' read -r pname pwall ours <<< "$peer"
        whole=$(awk -v a="$st" -v b="$pwall" 'BEGIN{printf "%.2f", a + b}')
        r=$(ratio "$whole" "${WALL[$k-$ours]}")
        printf "    peer %-16s / %-12s = %s   (%s s; goal > 1: %s)\n" "$pname" "$ours" "$r" "$whole" "$(verdict "$r" 1 ge)"
      done
    fi
    [ -n "${PAGE1[$k]:-}" ] &&
      echo "    page 1 through the window      = ${PAGE1[$k]} ms   (goal <= 500: $(verdict "${PAGE1[$k]}" 500 le))"
    if [ -n "${LAST[$k]:-}" ]; then
      r=$(ratio "$(awk -v m="${LAST[$k]}" 'BEGIN{print m / 1000}')" "${WALL[$k-freight-pdf]}")
      echo "    last page of the window / PDF  = $r   (${LAST[$k]} ms; goal <= 1.5: $(verdict "$r" 1.5 le))"
    fi
    for t in csv pdf xlsx; do
      per=$(awk -v s="${WALL[$k-freight-$t]}" -v n="${ROWS[$k]}" 'BEGIN{printf "%.2f", (n > 0) ? s * 100000 / n : 0}')
      echo "    $t: $per s per 100,000 lines, peak ${RSS[$k-freight-$t]} MB (goal < 300: $(verdict "${RSS[$k-freight-$t]}" 300 le))"
    done
  done
done
echo "results in $OUT"
} | tee -a "$OUT/results.txt"
