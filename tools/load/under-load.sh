#!/bin/bash
# Runs a command while every core of the machine is kept busy by low-priority work, as on a shared build
# machine, and ends that work afterwards, whatever the command's end (exit, failure, interrupt).
#
#   tools/load/under-load.sh COMMAND [ARGS...]     e.g. tools/load/under-load.sh ctest -j 15
#
# QV_LOAD_PROCESSES busy processes (default twice the core count) at niceness QV_LOAD_NICE (default 19).
# The command's exit code is passed through.
set -u
[ $# -gt 0 ] || { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
count=${QV_LOAD_PROCESSES:-$(( 2 * $(nproc) ))}
nice=${QV_LOAD_NICE:-19}
pids=()
end_load() {
  [ ${#pids[@]} = 0 ] && return 0
  kill "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
  pids=()
  echo "[load] the $count busy processes ended" >&2
}
trap end_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
for _ in $(seq 1 "$count"); do
  # A busy loop that neither reads nor writes: pure CPU work.
  nice -n "$nice" bash -c 'while :; do :; done' </dev/null >/dev/null 2>&1 &
  pids+=($!)
done
echo "[load] $count busy processes at niceness $nice on $(nproc) cores; running: $*" >&2
"$@"
