# Sourced by the scripts that run Windows programs: one project-owned 64-bit Wine prefix, Wine's
# own chatter silenced, and the crash debugger disabled so that a crashing program ends instead of
# waiting forever on a dialog nobody can see.
ARDELIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${ARDELIX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ardelix/wine64}
# A program driven with real input (xdotool) needs the pointer and the keyboard focus to itself.
# With ARDELIX_OWN_DISPLAY=1 it runs in a second prefix, so with a wineserver and a headless display
# of its own (see below), beside the other Windows programs instead of alone.
if [ "${ARDELIX_OWN_DISPLAY:-0}" = 1 ]; then
  WINEPREFIX=$WINEPREFIX-input
fi
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

# Creates the prefix once; concurrent callers wait on the lock instead of booting twice.
ardelix_ensure_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Creating the Wine prefix $WINEPREFIX (once, about 15 s)..." >&2
      DISPLAY= "$WINE64" wineboot -u >/dev/null 2>&1
      "$WINESERVER" -w
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Wine starts one desktop process per wineserver and binds it to the X display of the first
# program; programs on another display then hang. So every program of this prefix shares one
# headless display: the first caller starts an Xvfb (detached, so a killed test cannot take it
# down), later callers join it, and the last one to leave stops it once the wineserver is gone.
# With ARDELIX_HEADLESS unset and DISPLAY set, the user's display is used instead.
ARDELIX_SESSION_FILE="$WINEPREFIX.session"

ardelix_start_xvfb() {
  local numfile
  numfile=$(mktemp)
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 < /dev/null &
  ARDELIX_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$numfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$numfile" ]; then
    echo "wine-run: Xvfb did not start" >&2
    kill "$ARDELIX_XVFB_PID" 2>/dev/null
    rm -f "$numfile"
    return 1
  fi
  ARDELIX_XVFB_DISPLAY=":$(head -n1 "$numfile")"
  rm -f "$numfile"
}

ardelix_session_begin() {
  ARDELIX_SESSION_JOINED=0
  if [ -n "${DISPLAY:-}" ] && [ "${ARDELIX_HEADLESS:-0}" != 1 ]; then
    return 0
  fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 8>"$ARDELIX_SESSION_FILE.lock"
  flock 8
  local pid="" disp="" count=0
  [ -f "$ARDELIX_SESSION_FILE" ] && read -r pid disp count < "$ARDELIX_SESSION_FILE"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    count=$((count + 1))
  else
    if ! ardelix_start_xvfb; then flock -u 8; return 1; fi
    pid=$ARDELIX_XVFB_PID disp=$ARDELIX_XVFB_DISPLAY count=1
    # The first program of a wineserver starts Wine's service processes, which inherit its standard
    # output and error and keep them open for as long as the server lives: a caller reading the
    # program's output (CTest, a pipe) would wait on them. A throw-away program starts them with
    # nothing to inherit, while the lock keeps other callers from going first.
    DISPLAY=$disp timeout 120 "$WINE64" cmd /c exit 0 </dev/null >/dev/null 2>&1
  fi
  echo "$pid $disp $count" > "$ARDELIX_SESSION_FILE"
  flock -u 8
  export DISPLAY=$disp
  ARDELIX_SESSION_JOINED=1
}

ardelix_session_end() {
  [ "${ARDELIX_SESSION_JOINED:-0}" = 1 ] || return 0
  ARDELIX_SESSION_JOINED=0
  local pid="" disp="" count=0
  flock 8
  read -r pid disp count < "$ARDELIX_SESSION_FILE"
  count=$((count - 1))
  echo "$pid $disp $count" > "$ARDELIX_SESSION_FILE"
  flock -u 8
  [ "$count" -le 0 ] || return 0
  "$WINESERVER" -w 2>/dev/null
  flock 8
  read -r pid disp count < "$ARDELIX_SESSION_FILE"
  if [ "$count" -le 0 ]; then
    kill "$pid" 2>/dev/null
    rm -f "$ARDELIX_SESSION_FILE"
  fi
  flock -u 8
}

# Starts a PulseAudio daemon with a null sink when none answers, so DirectSound has a device.
# Runs that need sound are counted in a file beside the daemon's runtime folder: the daemon one of
# them started is stopped by the last one to leave, never under a run that still plays.
ardelix_ensure_sound() {
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/ardelix-runtime-$(id -u)}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  ARDELIX_SOUND_FILE="$XDG_RUNTIME_DIR/ardelix-sound"
  exec 7>"$ARDELIX_SOUND_FILE.lock"
  flock 7
  local started=0 users=0
  [ -f "$ARDELIX_SOUND_FILE" ] && read -r started users < "$ARDELIX_SOUND_FILE"
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do
      pactl info >/dev/null 2>&1 && break
      sleep 0.1
    done
    pactl load-module module-null-sink sink_name=ardelix_null >/dev/null 2>&1 || true
    pactl set-default-sink ardelix_null >/dev/null 2>&1 || true
    started=1
    users=0
  fi
  echo "$started $((users + 1))" > "$ARDELIX_SOUND_FILE"
  flock -u 7
  ARDELIX_SOUND_JOINED=1
}

ardelix_stop_sound() {
  [ "${ARDELIX_SOUND_JOINED:-0}" = 1 ] || return 0
  ARDELIX_SOUND_JOINED=0
  flock 7
  local started=0 users=1
  [ -f "$ARDELIX_SOUND_FILE" ] && read -r started users < "$ARDELIX_SOUND_FILE"
  users=$((users - 1))
  if [ "$users" -le 0 ] && [ "$started" = 1 ]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    started=0
  fi
  echo "$started $users" > "$ARDELIX_SOUND_FILE"
  flock -u 7
}
