#!/bin/sh
# Runs one example unattended under Wine for a few seconds and checks the frame it saved: the
# program must end by itself with status 0 and leave a picture of the window's size that is not
# blank (no single colour may cover 98 % of it).
# Usage: run_example.sh [--sound] WINE_RUN PROGRAM.exe WORKDIR SHOT_NAME WIDTH HEIGHT SECONDS [ARGS...]
# (--sound gives the program a sound device; ARGS go to the program).
set -u
sound=
if [ "$1" = "--sound" ]; then
    sound=--sound
    shift
fi
wine_run=$1 program=$2 workdir=$3 shot=$4 width=$5 height=$6 seconds=$7
shift 7
cd "$workdir" || exit 1
rm -f "$shot"
ARDELIX_EXAMPLE_SECONDS=$seconds ARDELIX_EXAMPLE_SCREENSHOT=$shot \
    "$wine_run" --timeout 120 $sound "$program" "$@"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: $program exited with $status" >&2; exit 1; }
[ -s "$shot" ] || { echo "FAIL: $program saved no screenshot $shot" >&2; exit 1; }
size=$(identify -format '%w %h' "$shot") || exit 1
[ "$size" = "$width $height" ] || { echo "FAIL: $shot is $size, expected $width $height" >&2; exit 1; }
# The histogram's largest count against all pixels.
top=$(convert "$shot" -format %c histogram:info:- | sed -n 's/^ *\([0-9]*\):.*/\1/p' | sort -n | tail -1)
total=$((width * height))
colours=$(identify -format '%k' "$shot")
echo "$shot: $colours colours, the most common on $top of $total pixels"
[ "$colours" -ge 3 ] || { echo "FAIL: $shot has $colours colours" >&2; exit 1; }
[ $((top * 100)) -lt $((total * 98)) ] || { echo "FAIL: $shot is nearly blank" >&2; exit 1; }
