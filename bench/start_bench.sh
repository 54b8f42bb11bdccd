#!/usr/bin/env bash
# Times whole processes from start to the main window's first paint (build/bench/start_bench): the
# program started as a user starts it, on a portable program folder holding a store of each size,
# beside a minimal Qt window that quits after its own first paint, alternating the two (A B A B) under
# Xvfb with openbox. Prints for each size the medians and spreads (min-max) of the wall time and of
# the CPU time (user + system, every thread), their ratios to the minimal window, the peak resident
# size, the resident sizes at the first paint and after a first search, and the load before and after.
# Then the store's own opening (store_bench OpenAndTotalRecords) beside the engine listing every id in
# order and counting, in one run.
# Usage: bench/start_bench.sh [build] [runs] [sizes...]   (defaults: build 9 100000 1000000)
set -euo pipefail
build=${1:-build}
runs=${2:-9}
shift $(($# < 2 ? $# : 2))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target start_bench store_bench >/dev/null
bench=$(realpath "$build/bench")

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# An X server of our own on the first free display, and openbox on it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
export QT_QPA_PLATFORM=xcb

# One whole process: its wall ms, CPU ms (user + system) and peak resident KiB, on one line.
timed() {
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null
    end=$EPOCHREALTIME
    read -r user system peak <"$work/time"
    awk -v s="$start" -v e="$end" -v u="$user" -v k="$system" -v m="$peak" \
        'BEGIN { printf "%.1f %.0f %d\n", (e - s) * 1000, (u + k) * 1000, m }'
}

# median (min-max) of column $2 of file $1, with $3 decimals
spread() {
    sort -g -k"$2,$2" "$1" | awk -v c="$2" -v d="$3" '{ v[NR] = $c }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.*f (%.*f-%.*f)", d, m, d, v[1], d, v[NR] }'
}
median() { spread "$1" "$2" 3 | cut -d' ' -f1; }

# Medians of each figure that start_bench --memory printed on the lines starting with $2, over the runs in $1.
memory() {
    local key line=
    for key in $(grep -m1 "^$2 " "$1" | tr ' ' '\n' | grep '=' | cut -d= -f1); do
        grep "^$2 " "$1" | tr ' ' '\n' | grep "^$key=" | cut -d= -f2 >"$work/values"
        line+="$key $(median "$work/values" 1 | awk '{ print $1 + 0 }')  "
    done
    echo "$line"
}

echo "before: $(uptime)"
report=()
for size in "${sizes[@]}"; do
    # The benchmarks' corpus, made once by store_bench if it is not there yet.
    [ -f "$bench/corpus-$size.mdb" ] || "$bench/store_bench" --benchmark_filter="OpenAndTotalRecords/$size\$" >/dev/null
    folder=$work/folder-$size
    mkdir -p "$folder"
    cp "$bench/corpus-$size.mdb" "$folder/tags.mdb"
    cp "$source_dir/resources/QUILRY.HLP" "$folder/QUILRY.HLP"
    window=("$bench/start_bench" window "$folder")
    minimal=("$bench/start_bench" minimal)
    # Once each beforehand: the first start writes sig.dat and the signature, and the files are cached.
    "${window[@]}" >/dev/null
    "${minimal[@]}" >/dev/null
    : >"$work/window-$size"
    : >"$work/minimal-$size"
    for _ in $(seq "$runs"); do
        timed "${window[@]}" >>"$work/window-$size"
        timed "${minimal[@]}" >>"$work/minimal-$size"
    done
    : >"$work/memory-$size"
    for _ in 1 2 3; do
        "${window[@]}" --memory --search cat >>"$work/memory-$size"
        "${minimal[@]}" --memory | sed 's/^paint/minimal/' >>"$work/memory-$size"
    done
    ratio() { awk -v a="$(median "$work/window-$size" "$1")" -v b="$(median "$work/minimal-$size" "$1")" \
        'BEGIN { printf "%.2f", a / b }'; }
    report+=("$(printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s' "$size" \
        "$(spread "$work/window-$size" 1 0)" "$(spread "$work/minimal-$size" 1 0)" "$(ratio 1)" \
        "$(spread "$work/window-$size" 2 0)" "$(spread "$work/minimal-$size" 2 0)" "$(ratio 2)" \
        "$(awk '{ print $3 / 1024 }' "$work/window-$size" | sort -g | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] }')" \
        "$(awk '{ print $3 / 1024 }' "$work/minimal-$size" | sort -g | awk '{ v[NR] = $1 } END { printf "%.0f", v[int((NR + 1) / 2)] }')")")
    memory_report+=("$size at first paint:    $(memory "$work/memory-$size" paint)")
    memory_report+=("$size after search *cat*: $(memory "$work/memory-$size" search)")
    memory_report+=("$size minimal window:     $(memory "$work/memory-$size" minimal)")
done
echo "after:  $(uptime)"
echo
echo "$runs runs of each, alternating; ms, median (min-max); peak resident MiB (median)"
{
    printf 'taglines\twindow wall\tminimal wall\tratio\twindow CPU\tminimal CPU\tCPU ratio\twindow peak\tminimal peak\n'
    printf '%s\n' "${report[@]}"
} | column -t -s $'\t'
echo
echo "resident sizes in MiB (medians of 3 runs), read from /proc/self/status by start_bench --memory:"
printf '%s\n' "${memory_report[@]}"

# The store's opening beside the engine's floor, in one interleaved run.
echo
filter="^OpenAndTotalRecords(Engine|Shell)?/(.*/)?($(IFS='|'; echo "${sizes[*]}"))(/|\$)"
"$bench/store_bench" --benchmark_filter="$filter" --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_format=json 2>/dev/null |
    jq -r 'def r: . * 10 | round / 10;
        [.benchmarks[] | select(.run_type == "iteration")] | group_by(.run_name)[]
        | (map(.real_time) | sort) as $t
        | "\(.[0].run_name)\t\($t[($t | length - 1) / 2 | floor] | r) (\($t[0] | r)-\($t[-1] | r)) \(.[0].time_unit)"' |
    (printf 'store_bench, 7 repetitions interleaved\twall median (min-max)\n'; cat) | column -t -s $'\t'
echo "after store_bench: $(uptime)"
