#!/usr/bin/env bash
# Builds the libFuzzer targets in build-checked/ (scripts/checked.sh, beside the checked test programs)
# and gives each a bounded run from its seed corpus in fuzz/corpus/<target>.
# Usage: scripts/fuzz.sh [seconds per target] [target...]
# New inputs go to build-checked/corpus/<target>; a crash leaves its input in build-checked/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(fuzz_settings fuzz_text_lines fuzz_record_source fuzz_pattern fuzz_lists fuzz_import fuzz_purge fuzz_replace)
    # All of them through the one target that depends on each: make builds targets named on its command
    # line one after the other (CMake's makefiles are not parallel at the top), but a target's own
    # dependencies side by side.
    bash scripts/checked.sh fuzzers
else
    bash scripts/checked.sh "${targets[@]}"
fi
# Absolute paths: the settings target changes the current folder, as the program does.
out=$PWD/build-checked
mkdir -p "$out/crashes"
fuzz() {
    local target=$1
    mkdir -p "$out/corpus/$target"
    # The first folder takes new inputs; the seeds in the repository are only read.
    # A unit that does not end within 30 s is a fault of its own (a replace that never ends, say).
    "$out/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$out/crashes/$target-" "$out/corpus/$target" "$PWD/fuzz/corpus/$target" \
        2>"$out/$target.log"
}
# As many targets at once as there are cores, each on a core of its own for its seconds; each one's
# exit code goes to a file, as `wait -n` may take it first.
for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
    { fuzz "$target" && echo 0 || echo $?; } >"$out/$target.status" &
done
wait
for target in "${targets[@]}"; do
    echo "== $target: ${seconds}s"
    [[ $(cat "$out/$target.status") == 0 ]] || { tail -n 40 "$out/$target.log"; exit 1; }
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$out/$target.log" || true
done
