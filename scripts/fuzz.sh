#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for FUZZ_SECONDS (default 60) from its seed corpus in
# tests/fuzz/corpus/<target>/. Fails on any crash, sanitizer report or broken property;
# the input that caused it is kept in build-fuzz/artifacts/<target>/.
#
#   scripts/fuzz.sh                 build and run every target, and first the
#                                   AddressSanitizer tests built in the same tree
#   scripts/fuzz.sh state           only the named target(s)
#   scripts/fuzz.sh --build-only    build, run nothing
#   scripts/fuzz.sh --seeds         rewrite the state target's session-document seed
#
# Environment: FUZZ_SECONDS (per target), FUZZ_BUILD_DIR (default build-fuzz),
# FUZZ_JOBS (build parallelism, default 2), FUZZ_PARALLEL (targets run at once, default
# the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

seconds="${FUZZ_SECONDS:-60}"
build_dir="${FUZZ_BUILD_DIR:-$repo/build-fuzz}"
jobs="${FUZZ_JOBS:-2}"
all_targets=(state preset-file parameter-text preset-name)

build_only=0
write_seeds=0
targets=()
for argument in "$@"; do
    case "$argument" in
        --build-only) build_only=1 ;;
        --seeds) write_seeds=1 ;;
        -*) echo "unknown option: $argument" >&2; exit 2 ;;
        *) targets+=("$argument") ;;
    esac
done
# With no target named, the AddressSanitizer tests of this tree run first (CTest).
dialog_tests=0
((${#targets[@]})) || { targets=("${all_targets[@]}"); dialog_tests=1; }

# clang and its runtimes (libFuzzer's among them) come from Debian.
for package in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        echo "fuzz.sh needs the Debian package $package (apt-get install $package)" >&2
        exit 1
    fi
done

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
generator=()
command -v ninja > /dev/null && generator=(-G Ninja)

started=$SECONDS
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    CC=clang CXX=clang++ cmake -S "${FUZZ_SOURCE_DIR:-$repo}" -B "$build_dir" "${generator[@]}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZOLV_BUILD_FUZZERS=ON -DZOLV_BUILD_TESTS=OFF -DZOLV_BUILD_BENCHMARKS=OFF > /dev/null
fi
build_targets=()
for target in "${targets[@]}"; do build_targets+=("zolv-fuzz-$target"); done
((write_seeds)) && build_targets+=(zolv-fuzz-state-seed)
((dialog_tests)) && build_targets+=(zolv-asan-dialog-tests)
cmake --build "$build_dir" --parallel "$jobs" --target "${build_targets[@]}"
echo "fuzz.sh: build took $((SECONDS - started)) s"

# Sanitizer reports end the process with a failure; leaks are reported too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$repo/tests/fuzz/ubsan.supp}"

if ((write_seeds)); then
    "$build_dir/zolv-fuzz-state-seed" "$repo/tests/fuzz/corpus/state/fresh-with-learn-profile.bin"
    echo "fuzz.sh: wrote tests/fuzz/corpus/state/fresh-with-learn-profile.bin"
fi

((build_only)) && exit 0

if ((dialog_tests)); then
    ctest --test-dir "$build_dir" --output-on-failure
fi

# One target runs on one core: as many run at once as there are cores (FUZZ_PARALLEL).
run_target() {
    local target="$1" work="$build_dir/corpus/$1" artifacts="$build_dir/artifacts/$1" started=$SECONDS
    mkdir -p "$work" "$artifacts"
    echo "fuzz.sh: running $target for $seconds s"
    # New inputs go to the work corpus; the committed seeds are only read.
    if "$build_dir/zolv-fuzz-$target" "$work" "$repo/tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 \
        > "$build_dir/fuzz-$target.log" 2>&1; then
        echo "fuzz.sh: $target passed ($((SECONDS - started)) s, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/fuzz-$target.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz.sh: $target FAILED; the log is $build_dir/fuzz-$target.log, the input in $artifacts/" >&2
        tail -n 60 "$build_dir/fuzz-$target.log" >&2
        return 1
    fi
}

parallel="${FUZZ_PARALLEL:-$(nproc)}"
failed=()
pids=()
names=()
collect() {
    if ! wait "${pids[0]}"; then failed+=("${names[0]}"); fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
}
for target in "${targets[@]}"; do
    ((${#pids[@]} < parallel)) || collect
    run_target "$target" &
    pids+=($!)
    names+=("$target")
done
while ((${#pids[@]})); do collect; done

if ((${#failed[@]})); then
    echo "fuzz.sh: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: every target passed"
