#!/usr/bin/env bash
# Runs a test program on the X server of xvfb-run with openbox as its window manager: how a window is first
# mapped is the window manager's to decide, and a bare X server maps every window as it is.
set -u
openbox >/dev/null 2>&1 &
wm=$!
# openbox announces itself on the root window once it manages windows.
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$wm"
exit $status
