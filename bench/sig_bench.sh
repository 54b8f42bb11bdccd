#!/usr/bin/env bash
# Times whole quillory-sig processes against fortune picking from a strfile index of the same taglines
# (hyperfine, Debian's), at the store size given (default 1,000,000; the generated corpus of the
# benchmarks). Prints medians, spreads, each one's peak memory and the machine's load.
# Usage: bench/sig_bench.sh [build] [taglines]
set -euo pipefail
build=${1:-build}
size=${2:-1000000}
for tool in fortune:fortune-mod hyperfine:hyperfine; do
    command -v "${tool%%:*}" >/dev/null || [ -x "/usr/games/${tool%%:*}" ] ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${tool#*:}" >/dev/null
done
[ -x /usr/bin/time ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
fortune=$(command -v fortune || echo /usr/games/fortune)
cmake --build "$build" --target quillory-sig store_bench >/dev/null
store="$build/bench/corpus-$size.mdb"
# The benchmarks' corpus, made once by store_bench if it is not there yet.
[ -f "$store" ] || "$build/bench/store_bench" --benchmark_filter="OpenAndTotalRecords/$size\$" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$(realpath "$store")" "$work/tags.mdb"
printf '%s\r\n' "Ann" "ann@example.org" "SIGNATURE.SIG" " $size " "Random Taglines" False False False " 1 " ":05" \
    >"$work/sig.dat"
sqlite3 "$store" "SELECT Tagline || char(10) || '%' FROM Taglines" >"$work/taglines"
strfile -s "$work/taglines" "$work/taglines.dat"
echo "before: $(uptime)"
sig="$(realpath "$build/Quillory/quillory-sig") --folder $work"
# Three rounds, each timing both, so that a change in the machine's load shows as a spread between rounds.
for round in 1 2 3; do
    hyperfine -N --warmup 3 --runs 21 --style none --export-csv "$work/round$round.csv" "$sig" \
        "$fortune $work/taglines"
    # command,mean,stddev,median,user,system,min,max in seconds; the command is the last field's rest.
    awk -F, -v round="$round" 'NR > 1 { printf "round %s: median %.1f ms (%.1f-%.1f): %s\n", round, \
        $(NF - 4) * 1000, $(NF - 1) * 1000, $NF * 1000, $1 }' "$work/round$round.csv"
done
for command in "$sig" "$fortune $work/taglines"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "peak memory %M KiB: $command" $command >/dev/null
done
echo "after:  $(uptime)"
