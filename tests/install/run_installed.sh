#!/usr/bin/env bash
# The installed product at work, from its own files only (install_test.sh hides the build tree):
# freight db demo / report / view on SQLite and PostgreSQL, the hosts (C, C++, Python) on both,
# the manual pages.
#   run_installed.sh WORK PREFIX PLUGIN HOST...
set -euo pipefail
WORK=$1 P=$2 plugin=$3
shift 3
. "$WORK/common.sh"
unset LD_LIBRARY_PATH FREIGHT_PLUGIN
freight=$P/bin/freight

# The loaded library tells its version: the header's ERP_PLUGIN_VERSION_NUMBER.
number=$(sed -n 's/^#define ERP_PLUGIN_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' "$P/include/freightplugin/erp_plugin_version.h" |
  awk '{n = n * 100 + $1} END {print n}')
[ "$(python3 -c 'import ctypes, sys; print(ctypes.CDLL(sys.argv[1]).LibVersion())' "$plugin")" = "$number" ] ||
  fail "LibVersion() is not $number"

"$freight" db demo "$WORK/erp" --orders 300 --until 2026-11-30 >/dev/null
pg=$(pg_database "freight_install_$$") || fail "no PostgreSQL database"
"$freight" db demo "$pg" --orders 300 --until 2026-11-30 >/dev/null
for target in "$WORK/erp" "$pg"; do
  out=$WORK/statement-$RANDOM.pdf
  QT_QPA_PLATFORM=offscreen "$freight" report --database "$target" --from 2026-10-01 --to 2026-11-30 --pdf "$out" >/dev/null
  [ "$(head -c 5 "$out")" = "%PDF-" ] || fail "freight report wrote no PDF"
done

run_modal "freight-view" "$freight" view --database "$WORK/erp" --language 3
n=0
for host in "$@"; do
  n=$((n + 1))
  run_modal "host$n-sqlite" "$host" "$WORK/erp" "$plugin"
  run_modal "host$n-postgresql" "$host" "$pg" "$plugin"
done
run_modal "python-sqlite" python3 "$WORK/host.py" "$WORK/erp" "$plugin"
run_modal "python-postgresql" python3 "$WORK/host.py" "$pg" "$plugin"
# A host told the wrong library says so instead of crashing.
rc=0
"$1" "$WORK/erp" "$WORK/no-such-plugin.so" 2>"$WORK/missing.err" || rc=$?
[ "$rc" -eq 1 ] && grep -q "cannot load the plug-in" "$WORK/missing.err" || fail "missing plug-in: status $rc"

# Each manual page renders, without a warning.
pages=("$P"/share/man/man1/freight*.1)
[ "${#pages[@]}" -ge 8 ] || fail "manual pages: ${pages[*]}"
for page in "${pages[@]}"; do
  MANWIDTH=80 man --warnings -l "$page" >"$WORK/page.txt" 2>"$WORK/page.err" || fail "man -l $page"
  [ ! -s "$WORK/page.err" ] || fail "man -l $page: $(cat "$WORK/page.err")"
  grep -q '^NAME' "$WORK/page.txt" && grep -q '^OPTIONS' "$WORK/page.txt" || fail "$page lacks NAME or OPTIONS"
done
# ... and says what --help says: every option of each command's help is on its page.
for cmd in "" view report pick codes db "db init" "db demo" contracts; do
  page=$P/share/man/man1/$(echo "freight $cmd" | sed 's/ *$//; s/ /-/g').1
  # shellcheck disable=SC2086
  "$freight" $cmd --help | sed -n 's/^    \(-[^ ]*\).*/\1/p' | tr -d ',' >"$WORK/options"
  [ -s "$WORK/options" ] || fail "freight $cmd --help lists no option"
  LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null >"$WORK/page.txt"
  while read -r option; do
    grep -qF -- "$option" "$WORK/page.txt" || fail "$page lacks $option of freight $cmd --help"
  done <"$WORK/options"
done
MANPATH=$P/share/man man -w freight-report >/dev/null || fail "man freight-report is not found under the prefix"
echo "ok: installed product"
