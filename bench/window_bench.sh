#!/usr/bin/env bash
# Runs window_bench with interleaved repetitions and prints, for each command, the median and spread
# (min-max over the repetitions) of the run through the window, of the same window with its boxes
# answered by the port, and of the run without a view; the ratios of the medians to the run without
# a view; the main thread's CPU time (medians) of the window and of the run without a view, whose
# ratio holds still when other work shares the cores; and the load before and after. "xvfb" runs it on an X server with openbox as the window
# manager, where the display's round trips count.
# Usage: bench/window_bench.sh [build/bench] [offscreen|xvfb] [more window_bench flags]
set -euo pipefail
dir=${1:-build/bench}
desk=${2:-offscreen}
shift $(($# < 2 ? $# : 2))
out=$(mktemp --suffix=.json)
trap 'rm -f "$out"' EXIT
run=("$dir/window_bench" --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
    --benchmark_report_aggregates_only=true --benchmark_out="$out" --benchmark_out_format=json "$@")
# The offscreen platform cannot raise or size windows, and says so each time.
quiet() { grep -v 'This plugin does not support' >&2 || true; }
echo "before: $(uptime)"
case $desk in
offscreen) QT_QPA_PLATFORM=offscreen "${run[@]}" 2> >(quiet) ;;
xvfb)
    if ! command -v openbox >/dev/null; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends openbox >/dev/null
    fi
    xvfb-run -a bash -c 'openbox & wm=$!; sleep 1; QT_QPA_PLATFORM=xcb "$@"; status=$?; kill $wm; exit $status' \
        window_bench "${run[@]}"
    ;;
*)
    echo "unknown desk $desk: offscreen or xvfb" >&2
    exit 2
    ;;
esac
echo "after:  $(uptime)"
echo
jq -r '
    def n: . * 1000 | round / 1000 | tostring;
    def spread($t; $desk):
        if $t["\($desk) median"] == null then "-"
        else "\($t["\($desk) median"] | n) (\($t["\($desk) min"] | n)-\($t["\($desk) max"] | n))" end;
    def ratio($t; $desk; $of):
        if $t["\($desk) \($of)"] == null or $t["NoView \($of)"] == 0 then "-"
        else $t["\($desk) \($of)"] / $t["NoView \($of)"] * 100 | round / 100 | tostring end;
    [.benchmarks[] | select(.run_type == "aggregate")
     | {command: (.run_name | sub("<[^>]*>"; "") | sub("/iterations.*"; "")), desk: (.run_name | capture("<(?<d>[^>]*)>").d),
        stat: .aggregate_name, time: .real_time, cpu: .thread_cpu_us, unit: .time_unit}]
    | group_by(.command)[]
    | (map({key: "\(.desk) \(.stat)", value: .time}) + map(select(.stat == "median")
        | {key: "\(.desk) cpu", value: .cpu}) | from_entries) as $t
    | [.[0].command, .[0].unit, spread($t; "InWindow"), spread($t; "InWindowNoBoxes"), spread($t; "NoView"),
       ratio($t; "InWindow"; "median"), ratio($t; "InWindowNoBoxes"; "median"),
       "\($t["InWindow cpu"] | n) / \($t["NoView cpu"] | n)", ratio($t; "InWindow"; "cpu")]
    | @tsv' "$out" |
    (printf 'command\tunit\twindow: median (min-max)\twindow, boxes answered by the port\tno view\tratio'
        printf '\tratio without boxes\tthread CPU us, window / no view\tCPU ratio\n'
        cat) | column -t -s $'\t'
