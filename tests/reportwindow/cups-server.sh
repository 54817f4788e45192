#!/usr/bin/env bash
# Throwaway CUPS scheduler for the print tests.
#   cups-server.sh start <dir>   start cupsd on a Unix socket of its own; writes <dir>/server
#                                (the socket, for CUPS_SERVER) and <dir>/jobs (where jobs land)
#   cups-server.sh stop <dir>    stop it and remove what it made
# Two raw queues: freight_capture, whose backend writes each job's data to <jobs>/job-<id>.prn,
# and freight_reject, which refuses every job (cupsreject). Exit 77 when cupsd is not installed.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop <dir>" >&2
  exit 2
fi
case "$dir" in /*) ;; *) dir="$PWD/$dir" ;; esac
PATH=$PATH:/usr/sbin:/sbin

stop_server() {
  local run
  run=$(cat "$dir/rundir" 2>/dev/null || true)
  [[ -n "$run" && -d "$run" ]] || return 0
  if [[ -f "$run/pid" ]]; then
    local pid
    pid=$(cat "$run/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$run"
}

case "$cmd" in
start)
  command -v cupsd >/dev/null && command -v lpadmin >/dev/null && command -v cupsreject >/dev/null ||
    { echo "cupsd, lpadmin or cupsreject not installed" >&2; exit 77; }
  stop_server
  rm -rf "$dir"
  mkdir -p "$dir"
  # Short socket paths, and a place the scheduler's unprivileged account can reach when we are root.
  run=$(mktemp -d /tmp/freight-cups.XXXXXX)
  echo "$run" >"$dir/rundir"
  mkdir -p "$run"/{conf,cache,spool,state,log,jobs,bin/backend}
  for d in filter daemon cgi-bin notifier monitor driver; do
    [[ -e /usr/lib/cups/$d ]] && ln -s "/usr/lib/cups/$d" "$run/bin/$d"
  done
  cat >"$run/bin/backend/capture" <<'BACKEND'
#!/bin/sh
# capture:/folder: each job's data to /folder/job-<id>.prn, complete or not at all
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture to a folder"'; exit 0; fi
folder=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$folder/.job-$1" && mv "$folder/.job-$1" "$folder/job-$1.prn"
BACKEND
  # cupsd runs a backend only when it is not writable by others (and, as root, owned by root).
  chmod 700 "$run/bin/backend/capture"
  chmod 755 "$run" "$run/bin" "$run/bin/backend"
  chmod 777 "$run/jobs" "$run/spool" "$run/cache" "$run/state" "$run/log"
  cat >"$run/conf/cupsd.conf" <<CONF
Listen $run/cups.sock
LogLevel warn
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$run/conf/cups-files.conf" <<CONF
ServerRoot $run/conf
CacheDir $run/cache
RequestRoot $run/spool
StateDir $run/state
TempDir $run/spool
AccessLog $run/log/access_log
ErrorLog $run/log/error_log
PageLog $run/log/page_log
ServerBin $run/bin
DataDir /usr/share/cups
CONF
  cupsd -f -c "$run/conf/cupsd.conf" -s "$run/conf/cups-files.conf" >"$run/log/cupsd.out" 2>&1 &
  echo $! >"$run/pid"
  export CUPS_SERVER=$run/cups.sock
  for _ in $(seq 1 100); do
    [[ -S "$run/cups.sock" ]] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! lpstat -r >/dev/null 2>&1; then
    echo "cupsd did not start; its log follows" >&2
    cat "$run/log/cupsd.out" "$run/log/error_log" >&2 2>/dev/null || true
    stop_server
    exit 1
  fi
  lpadmin -p freight_capture -E -v "capture:$run/jobs" -m raw 2>/dev/null
  lpadmin -p freight_reject -E -v "capture:$run/jobs" -m raw 2>/dev/null
  cupsreject freight_reject
  echo "$run/cups.sock" >"$dir/server"
  echo "$run/jobs" >"$dir/jobs"
  echo "CUPS scheduler in $run"
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start|stop <dir>" >&2
  exit 2
  ;;
esac
