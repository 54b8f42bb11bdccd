#!/usr/bin/env bash
# Times whole quillory-sig processes against fortune picking from a strfile index of the same taglines,
# alternating the two (farm-bench), at the store size given (default 1,000,000; the generated corpus of
# the benchmarks). Prints medians, spreads, peak memory and the machine's load.
# Usage: bench/sig_bench.sh [build] [taglines]
set -euo pipefail
build=${1:-build}
size=${2:-1000000}
command -v fortune >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq fortune-mod >/dev/null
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
farm-bench -n 21 --warmup 3 --vs "$fortune $work/taglines" -- "$(realpath "$build/Quillory/quillory-sig")" --folder "$work"
echo "after:  $(uptime)"
