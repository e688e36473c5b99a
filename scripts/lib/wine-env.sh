# Sourced by the scripts that run Windows programs: one project-owned 64-bit Wine prefix, Wine's
# own chatter silenced, and the crash debugger disabled so that a crashing program ends instead of
# waiting forever on a dialog nobody can see.
ARDELIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=${ARDELIX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/ardelix/wine64}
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

# Starts a private Xvfb on a free display number; sets DISPLAY and ARDELIX_XVFB_PID.
ardelix_start_xvfb() {
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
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
  export DISPLAY=":$(head -n1 "$numfile")"
  rm -f "$numfile"
}

ardelix_stop_xvfb() {
  if [ -n "${ARDELIX_XVFB_PID:-}" ]; then
    kill "$ARDELIX_XVFB_PID" 2>/dev/null
    wait "$ARDELIX_XVFB_PID" 2>/dev/null
    ARDELIX_XVFB_PID=
  fi
}

# Starts a PulseAudio daemon with a null sink when none answers, so DirectSound has a device.
# Sets ARDELIX_PULSE_STARTED=1 when this shell started it (and must stop it).
ardelix_ensure_sound() {
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/ardelix-runtime-$(id -u)}
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if pactl info >/dev/null 2>&1; then
    return 0
  fi
  pulseaudio --start --exit-idle-time=-1 >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl load-module module-null-sink sink_name=ardelix_null >/dev/null 2>&1 || true
  pactl set-default-sink ardelix_null >/dev/null 2>&1 || true
  ARDELIX_PULSE_STARTED=1
}

ardelix_stop_sound() {
  if [ "${ARDELIX_PULSE_STARTED:-}" = 1 ]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    ARDELIX_PULSE_STARTED=
  fi
}
