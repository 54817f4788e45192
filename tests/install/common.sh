# Shared by install_test.sh, run_installed.sh and package_test.sh.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A virtual display of our own, on a free number well away from the usual :0 and :99 of other
# programs on the machine: sets DISPLAY; stop_display ends it.
start_display() {
  local n
  for _ in $(seq 30); do
    n=$((200 + RANDOM % 700))
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if DISPLAY=:$n xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=:$n
        export XDG_RUNTIME_DIR=$WORK/xdg
        mkdir -p -m 700 "$XDG_RUNTIME_DIR"
        return 0
      fi
      sleep 0.1
    done
    stop_display
  done
  fail "Xvfb did not start"
}

stop_display() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# run_modal NAME COMMAND...: COMMAND opens the statement window modally; a user clicks its
# Exit button (the toolbar's fifth, 260 to 325 px from the left). Fails unless the window
# appeared and COMMAND then ended with status 0 and nothing on stderr.
run_modal() {
  local name=$1
  shift
  env -u QT_QPA_PLATFORM -u LD_LIBRARY_PATH -u FREIGHT_PLUGIN "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  local pid=$! shown= w X Y
  for _ in $(seq 120); do
    kill -0 "$pid" 2>/dev/null || break
    w=$(xdotool search --onlyvisible --name 'Freight Statement' 2>/dev/null | head -n1 || true)
    if [ -n "$w" ]; then
      shown=1
      eval "$(xdotool getwindowgeometry --shell "$w")"
      xdotool mousemove $((X + 292)) $((Y + 15)) click 1 2>/dev/null || true
    fi
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    fail "$name: the window did not close"
  fi
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "$name: exit status $rc: $(cat "$WORK/$name.err")"
  [ -n "$shown" ] || fail "$name: no window was shown"
  [ ! -s "$WORK/$name.err" ] || fail "$name wrote on stderr: $(cat "$WORK/$name.err")"
  echo "ok: $name"
}

# The PostgreSQL cluster of the tests (tests/pg): a fresh database on it, as a conninfo.
# FREIGHT_TEST_PG_CONNINFO, when set, is the content of FREIGHT_TEST_PG_FILE read beforehand.
pg_database() {
  local base=${FREIGHT_TEST_PG_CONNINFO:-}
  [ -n "$base" ] || base=$(cat "$FREIGHT_TEST_PG_FILE") || return 1
  psql "$base" -qAt -c "CREATE DATABASE $1" >/dev/null || return 1
  echo "$base dbname=$1"
}
