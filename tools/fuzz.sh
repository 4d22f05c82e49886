#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, separate build folder) and runs each one
# for a bounded time, starting from a scratch copy of its seeds under
# tests/fuzz/<target>/ (regressions/ included, so old findings are replayed).
#
#   tools/fuzz.sh [SECONDS_PER_TARGET]      default 30
#
# Environment: QELTA_FUZZ_BUILD_DIR (default: build-fuzz in the checkout),
# QELTA_FUZZ_TARGETS (space-separated subset), QELTA_FUZZ_KEEP=1 keeps the
# scratch folders. Exits non-zero when any target finds a crash, failed check,
# leak, timeout or out-of-memory; its inputs are then copied to
# <build>/fuzz-findings/<target>/.
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QELTA_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${QELTA_FUZZ_TARGETS:-"outputlineassembler integertext inifile partdescription fusefile"}

if [[ ! -f $build/build.ninja && ! -f $build/Makefile ]]; then
    generator=()
    command -v ninja > /dev/null && generator=(-G Ninja)
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQELTA_BUILD_FUZZERS=ON -DQELTA_BUILD_TESTS=OFF -DQELTA_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
        || { cat "$build.configure.log"; exit 2; }
fi
cmake --build "$build" --target qelta_fuzzers -j2 > "$build/fuzz-build.log" 2>&1 || { cat "$build/fuzz-build.log"; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qelta-fuzz-run.XXXXXX")
[[ ${QELTA_FUZZ_KEEP:-0} == 1 ]] || trap 'rm -rf "$scratch"' EXIT

dictionary_of() {
    case $1 in
    outputlineassembler) echo "$root/fuzz/outputlineassembler.dict" ;;
    inifile) echo "$root/fuzz/ini.dict" ;;
    partdescription | fusefile) echo "$root/fuzz/xml.dict" ;;
    esac
}

failed=0
passed_targets=0
failed_targets=0
for target in $targets; do
    work=$scratch/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    # Seeds and saved regressions go into one flat scratch corpus; the
    # checkout is never written to.
    find "$root/tests/fuzz/$target" -type f -exec cp {} "$work/corpus/" \;

    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
    dictionary=$(dictionary_of "$target")
    [[ -n $dictionary ]] && options+=(-dict="$dictionary")
    # Each child output input queues up to 160 KiB; longer inputs only make it slower.
    [[ $target == outputlineassembler ]] && options+=(-max_len=4096)

    status=0
    # The targets write their inputs to files; a memory-backed folder keeps that cheap.
    fuzz_tmp=${TMPDIR:-/tmp}
    [[ -d /dev/shm && -w /dev/shm ]] && fuzz_tmp=/dev/shm
    TMPDIR=$fuzz_tmp "$build/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" > "$work/log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$work/log" | tail -n 1 || true)
    findings=$(find "$work/artifacts" -type f | wc -l)
    if [[ $status -ne 0 || $findings -ne 0 ]]; then
        failed=1
        failed_targets=$((failed_targets + 1))
        kept=$build/fuzz-findings/$target
        mkdir -p "$kept"
        cp "$work/log" "$kept/log"
        find "$work/artifacts" -type f -exec cp {} "$kept/" \;
        printf '%-20s FAILED (exit %s, %s finding(s)) runs=%s %s; log and inputs in %s\n' \
            "$target" "$status" "$findings" "${runs:-?}" "$coverage" "$kept"
        grep -E 'check failed|ERROR:|SUMMARY' "$work/log" | head -n 5 | sed 's/^/    /'
    else
        printf '%-20s ok runs=%s %s in %ss\n' "$target" "${runs:-?}" "$coverage" "$seconds"
        passed_targets=$((passed_targets + 1))
    fi
done
echo "fuzz: $passed_targets passed, $failed_targets failed"
exit $failed
