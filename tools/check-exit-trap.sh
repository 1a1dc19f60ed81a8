#!/usr/bin/env bash
# Checks the exit trap of test.sh (or of the script given) with the script's own options, declarations
# and functions: as the script ends, a job still running ends, with the process below it; the number of
# a job that ended before is left alone, since another process may hold it by then (a run forks more
# processes than there are numbers, as root); the exit status stands and the temporary file goes.
# It runs in a PID namespace of its own, where a finished job's number is handed to a process of the
# check's; without one (not root, or a container that forbids it) it says it skipped.
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
    script="$(realpath "${1:-$(dirname "$0")/../test.sh}")"
    if ! unshare --pid --fork --mount-proc true 2>/dev/null; then
        echo "skipped: the exit-trap check (no PID namespace: unshare needs root)"
        exit 0
    fi
    # The waits below have bounds of their own; this one ends a check whose script never opens a pipe.
    exec timeout 120 unshare --pid --fork --kill-child --mount-proc "$0" --inside "$script"
fi
script="$2"
fail() {
    echo "check-exit-trap: $*"
    exit 1
}

export dir display_spec
dir="$(mktemp -d)"
display_spec="$dir/display-spec"
touch "$display_spec"
# pids carries the finished job's number to the check, go lets the script end once another process
# holds that number, and the running job's processes hold held open for writing while they live.
mkfifo "$dir/pids" "$dir/go" "$dir/held"
bash -c "$(awk '/^[a-z_]+\(\) \{$/, /^\}$/ { print; next } /^(set|declare|trap) /' "$script")"'
    start_background "$dir/running.status" bash -c "sleep 600 & echo started; wait" >"$dir/held"
    start_background "$dir/ended.status" true
    wait "$!"
    echo "$!" >"$dir/pids"
    read -r -t 30 _ <"$dir/go"
' &
script_pid=$!

exec {held}<"$dir/held"
read -r -t 30 -u "$held" _ || fail "the running job did not start"
read -r -t 30 ended <"$dir/pids" || fail "the script did not say which job ended"
if ! echo "$((ended - 1))" 2>/dev/null >/proc/sys/kernel/ns_last_pid; then
    echo "skipped: the exit-trap check (process numbers cannot be chosen here)"
    exit 0
fi
sleep 600 &
other=$!
((other == ended)) || fail "the number $ended went to $other's process"
echo >"$dir/go"

status=0
wait "$script_pid" || status=$?
faults=()
# read returns 1 at the end of the pipe (no process holds it open for writing), over 128 at its bound.
held_status=0
read -r -t 30 -u "$held" _ || held_status=$?
((held_status == 1)) || faults+=("a running job, or the process below it, outlived the script")
kill -KILL "$other" 2>/dev/null || true
other_status=0
wait "$other" 2>/dev/null || other_status=$?
((other_status == 128 + 9)) || faults+=("the trap signalled a process the script never started (it held a finished job's number)")
((status == 0)) || faults+=("the script ended with $status instead of 0")
[[ ! -e "$display_spec" ]] || faults+=("the temporary file was left behind")
if ((${#faults[@]})); then
    printf 'check-exit-trap: %s\n' "${faults[@]}"
    exit 1
fi
echo "check-exit-trap: passed"
