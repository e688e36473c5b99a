#!/usr/bin/env bash
# Runs real_input_test.py on the Wine prefix's shared display, so that the probe window and
# xdotool see the same X server:  real_input_test.sh SCRIPTS_DIR PROBE.exe
set -u
scripts=$1
. "$scripts/lib/wine-env.sh"
ardelix_ensure_prefix
ardelix_session_begin || exit 1
python3 "$(dirname "$0")/real_input_test.py" "$@"
rc=$?
ardelix_session_end
exit $rc
