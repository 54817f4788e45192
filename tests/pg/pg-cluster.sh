#!/usr/bin/env bash
# Throwaway PostgreSQL cluster for the tests.
#   pg-cluster.sh start <dir>   wipe <dir>, initdb into it, start the server, write <dir>/conninfo
#   pg-cluster.sh stop <dir>    stop the server started in <dir>
# The server listens on a Unix socket in <dir> and on 127.0.0.1 (a free port), trust auth.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop <dir>" >&2
  exit 2
fi
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [[ -z "$bindir" || ! -x "$bindir/initdb" ]]; then
  echo "PostgreSQL server binaries not found under /usr/lib/postgresql/*/bin" >&2
  exit 1
fi

# The server refuses to run as root: use the postgres account then.
as_pg() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The cluster itself lives in a folder of its own under /tmp: the postgres account may not be
# able to reach a build folder (a clone under /root), and socket paths must stay short.
# <dir> keeps the conninfo and the name of that folder.
stop_cluster() {
  local run
  run=$(cat "$dir/rundir" 2>/dev/null || true)
  [[ -n "$run" && -d "$run" ]] || return 0
  if [[ -f "$run/data/postmaster.pid" ]]; then
    as_pg "$bindir/pg_ctl" stop -D "$run/data" -m fast -w -t 60 >/dev/null 2>&1 ||
      as_pg "$bindir/pg_ctl" stop -D "$run/data" -m immediate -w -t 30 >/dev/null 2>&1 || true
  fi
  rm -rf "$run"
}

case "$cmd" in
start)
  stop_cluster
  rm -rf "$dir"
  mkdir -p "$dir"
  run=$(mktemp -d /tmp/freight-pg.XXXXXX)
  chmod 755 "$run"
  echo "$run" >"$dir/rundir"
  if [[ $(id -u) -eq 0 ]]; then chown postgres: "$run"; fi
  as_pg "$bindir/initdb" -D "$run/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync \
    >"$run/initdb.log" 2>&1 || { cat "$run/initdb.log" >&2; exit 1; }
  for attempt in $(seq 1 20); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if as_pg "$bindir/pg_ctl" start -D "$run/data" -w -t 60 -l "$run/server.log" \
        -o "-p $port -k $run -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
        >/dev/null 2>&1; then
      echo "host=$run port=$port dbname=postgres user=postgres" >"$dir/conninfo"
      chmod 644 "$dir/conninfo"
      echo "PostgreSQL cluster in $run listening on port $port"
      exit 0
    fi
    as_pg "$bindir/pg_ctl" stop -D "$run/data" -m immediate -w -t 30 >/dev/null 2>&1 || true
  done
  echo "could not start PostgreSQL in $run; log follows" >&2
  cat "$run/server.log" >&2 || true
  stop_cluster
  exit 1
  ;;
stop)
  stop_cluster
  ;;
*)
  echo "usage: $0 start|stop <dir>" >&2
  exit 2
  ;;
esac
