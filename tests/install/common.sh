# Shared by install_test.sh, run_installed.sh and package_test.sh.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A virtual display of our own: sets DISPLAY; stop_display ends it.
start_display() {
  local f=$WORK/display
  : >"$f"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$f" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$f" ] && break
    sleep 0.1
  done
  [ -s "$f" ] || fail "Xvfb did not start"
  export DISPLAY=:$(tr -d '\n' <"$f")
  export XDG_RUNTIME_DIR=$WORK/xdg
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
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
