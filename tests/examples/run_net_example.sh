#!/bin/sh
# The chat example in two windows on one machine: a host, and a second program that joins it on
# 127.0.0.1 a little later; both must end by themselves with a frame that is not blank.
# Usage: run_net_example.sh WINE_RUN PROGRAM.exe WORKDIR
set -u
here=$(dirname "$0")
sh "$here/run_example.sh" "$1" "$2" "$3" net_host.png 400 300 9 host Ada &
host=$!
sleep 3
sh "$here/run_example.sh" "$1" "$2" "$3" net_example.png 400 300 6 join Bob 127.0.0.1
guest=$?
wait $host
host_status=$?
[ "$guest" -eq 0 ] && [ "$host_status" -eq 0 ]
