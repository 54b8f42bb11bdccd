#!/usr/bin/env bash
# The program as a whole process, as the desktop and a session end it: a signal closes it as File > Exit
# does, a second start on the same program folder hands over to the running copy and ends with status 0,
# copies on two folders both run, as do two on one folder with Network on, and a command line it cannot take is refused without any window.
# Usage: process_test.sh <program folder of a build>
set -uo pipefail
build=$1
work=$(mktemp -d)
pids=()
trap 'for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
set -m # background copies get SIGINT as a terminal's Ctrl+C would deliver it, not ignored
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A program folder of its own: the executable beside the store, as a portable copy keeps them.
folder() {
    mkdir -p "$work/$1"
    cp "$build/quillory" "$build/tags.mdb" "$work/$1/"
}
# Starts a copy and waits until its main window has loaded the settings (it catches signals before that).
start() {
    "$work/$1/quillory" 2>>"$work/$1.err" &
    pids+=($!)
    started=$!
    for _ in $(seq 600); do
        [[ -e $work/$1/sig.dat ]] && return 0
        kill -0 "$started" 2>/dev/null || break
        sleep 0.05
    done
    fail "$1: the copy did not come up: $(cat "$work/$1.err")"
    return 1
}

for signal in TERM HUP INT; do
    folder "$signal"
    start "$signal" || continue
    pid=$started
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    ((status == 0)) || fail "SIG$signal: status $status"
    lines=$(wc -l <"$work/$signal/sig.dat")
    ((lines == 13)) || fail "SIG$signal: sig.dat has $lines lines, not the 13 Exit writes"
    [[ -s $work/$signal/SIGNATURE.SIG ]] || fail "SIG$signal: no signature written"
done

folder one
folder two
if start one; then
    first=$started
    # A second window would never end by itself: the guard only turns that hang into a failure.
    timeout 60 "$work/one/quillory" 2>"$work/second.err"
    status=$?
    ((status == 0)) || fail "a second start on the same folder: status $status: $(cat "$work/second.err")"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended at the second start"
    if start two; then
        kill -TERM "$started"
        wait "$started" || fail "the copy on another folder did not end well"
    fi
    kill -TERM "$first"
    wait "$first" || fail "the first copy did not end well"
fi

# With Network on the store is shared on purpose: a second copy on the same folder opens its own window,
# which runs until it is ended (a copy that handed over would have ended with status 0).
folder shared
printf '%s\r\n' Ann ann@example.org SIGNATURE.SIG ' 1 ' 'Static Tagline' True False False ' 1 ' :05 >"$work/shared/sig.dat"
if start shared; then
    first=$started
    sleep 2 # a false pass at worst, should the first copy still be loading
    timeout -s KILL 10 "$work/shared/quillory" 2>"$work/second.err"
    status=$?
    ((status == 137)) || fail "a second start in Network mode: status $status, not a window of its own"
    kill -TERM "$first"
    wait "$first" || fail "the first copy in Network mode did not end well"
fi

# Refused before any window, with or without a display.
for args in --nonsense somefile "-platform offscreen --nonsense" "-style Fusion somefile"; do
    # shellcheck disable=SC2086
    timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build/quillory" $args >"$work/out" 2>&1
    status=$?
    ((status == 1)) || fail "quillory $args: status $status"
    grep -q "^quillory: .*Try 'quillory --help'" <(tr '\n' ' ' <"$work/out") || fail "quillory $args: $(cat "$work/out")"
done
timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$build/quillory" >"$work/out" 2>&1
status=$?
((status == 1)) || fail "without a display: status $status"
grep -q "^quillory: there is no display" "$work/out" || fail "without a display: $(cat "$work/out")"

((failures == 0)) && echo "all passed"
exit $((failures > 0))
