#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (clang, separate build folder) and runs them.
#
#   tools/fuzz.sh check [RUNS_PER_TARGET]   the test suite's run, the same every
#       time: every committed input under tests/fuzz/<target>/ (seeds, corpus/
#       and regressions/) is replayed, then a fixed number of mutations (default
#       20000) from a fixed seed. Nothing is kept; the same checkout gives the
#       same result run after run.
#   tools/fuzz.sh [SECONDS_PER_TARGET]      a longer random search (default 30
#       s each) from the committed inputs and the corpus earlier searches kept
#       in <build>/fuzz-corpus/<target>/; inputs that add coverage are merged
#       into that corpus afterwards, so searches build on each other. Copy what
#       is worth keeping into tests/fuzz/<target>/corpus/ (after -merge=1 into
#       an empty folder, so only inputs that add coverage are committed).
#
# Environment: QELTA_FUZZ_BUILD_DIR (default: build-fuzz in the checkout),
# QELTA_FUZZ_TARGETS (space-separated subset), QELTA_FUZZ_KEEP=1 keeps the
# scratch folders. Exits non-zero when any target finds a crash, failed check,
# leak, timeout or out-of-memory; its inputs are then copied to
# <build>/fuzz-findings/<target>/. The checkout is only read.
set -euo pipefail

mode=search
if [[ ${1:-} == check ]]; then
    mode=check
    runs_per_target=${2:-20000}
else
    seconds=${1:-30}
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QELTA_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${QELTA_FUZZ_TARGETS:-"outputlineassembler integertext inifile partdescription fusefile intelhex elffile avrdudeparts"}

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
    corpus=$build/fuzz-corpus/$target
    seeds=$root/tests/fuzz/$target
    mkdir -p "$work/new" "$work/artifacts" "$corpus"
    before=$(find "$corpus" -type f | wc -l)

    common=(-timeout=10 -rss_limit_mb=2048)
    # Each child output input queues up to 160 KiB; longer inputs only make it slower.
    [[ $target == outputlineassembler ]] && common+=(-max_len=4096)
    options=("${common[@]}" -print_final_stats=1 -artifact_prefix="$work/artifacts/")
    dictionary=$(dictionary_of "$target")
    [[ -n $dictionary ]] && options+=(-dict="$dictionary")
    # libFuzzer reads every folder below the ones it is given, so the seeds'
    # corpus/ and regressions/ come along.
    if [[ $mode == check ]]; then
        options+=(-seed=1 -runs="$runs_per_target")
        inputs=("$work/new" "$seeds")
    else
        options+=(-max_total_time="$seconds")
        inputs=("$work/new" "$corpus" "$seeds")
    fi

    status=0
    # The targets write their inputs to files; a memory-backed folder keeps that cheap.
    fuzz_tmp=${TMPDIR:-/tmp}
    [[ -d /dev/shm && -w /dev/shm ]] && fuzz_tmp=/dev/shm
    # libFuzzer writes new inputs into the first folder only: a scratch one.
    # QT_HASH_SEED keeps Qt's hashing, and so the coverage a run sees, the same
    # from run to run.
    TMPDIR=$fuzz_tmp QT_HASH_SEED=0 "$build/fuzz/fuzz_$target" "${options[@]}" "${inputs[@]}" > "$work/log" 2>&1 \
        || status=$?
    # Keep what this search found that the kept corpus does not cover yet.
    if [[ $mode == search && -n $(find "$work/new" -type f -print -quit) ]]; then
        TMPDIR=$fuzz_tmp "$build/fuzz/fuzz_$target" "${common[@]}" -merge=1 "$corpus" "$work/new" \
            > "$work/merge.log" 2>&1 || echo "$target: merging the new inputs failed, see $work/merge.log" >&2
    fi
    after=$(find "$corpus" -type f | wc -l)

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
        if [[ $mode == check ]]; then
            printf '%-20s ok runs=%s %s\n' "$target" "${runs:-?}" "$coverage"
        else
            printf '%-20s ok runs=%s %s in %ss, kept corpus %s -> %s\n' "$target" "${runs:-?}" "$coverage" \
                "$seconds" "$before" "$after"
        fi
        passed_targets=$((passed_targets + 1))
    fi
done
echo "fuzz: $passed_targets passed, $failed_targets failed"
exit $failed
