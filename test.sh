#!/usr/bin/env bash
# Builds Orbitone with its tests and runs them all: once optimised, once under AddressSanitizer
# and UndefinedBehaviorSanitizer, whose build then fuzzes the state-chunk restore and the preset-file
# loaders for a bounded time, then the concurrency tests under ThreadSanitizer. ORBITONE_SANITIZE=0
# skips both sanitizer passes and the fuzzing, ORBITONE_TSAN=0 only the ThreadSanitizer pass,
# ORBITONE_FUZZ_SECONDS=0 only the fuzzing.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orbitone-ccache}"
# The cache serves any clone of the repository: paths below the clone are hashed relative to it,
# and a source that loads a precompiled header hashes the digest cmake/ccache-compile.sh wrote of
# the header's inputs, the same in every clone, instead of the header, which is not.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_PCH_EXTSUM=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-2G}" # one full run stores about 0.3 GB
jobs="${ORBITONE_JOBS:-$(nproc)}" # ORBITONE_JOBS caps the build and test parallelism
# Many suites spend most of their time waiting (for a child host process, a local server's reply or
# a window's next frame), so CTest runs a few more than there are cores: up to twice as many on a
# small machine, at most four more on a large one. ORBITONE_TEST_JOBS sets the number.
test_jobs="${ORBITONE_TEST_JOBS:-$((jobs + (jobs < 4 ? jobs : 4)))}"

# X servers for the tests: one for each job CTest may run at once. Each window suite takes one of
# them whole (CTest shares them out as the "displays" resource); the other tests use the first.
# They never reset between clients, so the atoms one test process creates are there for the next.
start_displays() {
    local count="$1" spec="$2" index fd_file number numbers=() entries=()
    for ((index = 0; index < count; index++)); do
        fd_file="$(mktemp)"
        Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
        display_pids+=($!)
        number=""
        for _ in $(seq 100); do
            number="$(tr -dc '0-9' <"$fd_file")"
            [[ -n "$number" ]] && break
            sleep 0.1
        done
        rm -f "$fd_file"
        [[ -n "$number" ]] || { echo "test.sh: an X server did not start"; exit 1; }
        numbers+=("$number")
        entries+=("{\"id\": \"${number}\", \"slots\": 1}")
    done
    export DISPLAY=":${numbers[0]}"
    # Every suite takes one slot of "load", a timed suite (cmake/OrbitoneTestSuites.cmake) 64: half
    # as many suites as there are cores run beside it.
    local load=$((64 + (jobs > 2 ? jobs / 2 : 1)))
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s], "load": [{"id": "0", "slots": %d}]}]}\n' \
        "$(IFS=,; echo "${entries[*]}")" "$load" >"$spec"
}
display_pids=()
display_spec="$(mktemp)"
trap 'kill "${display_pids[@]}" 2>/dev/null; rm -f "$display_spec"' EXIT

# Configures a build folder, with its output kept in a log that is shown only if it fails.
configure_folder() {
    local folder="$1"
    shift
    mkdir -p build
    cmake -S . -B "$folder" -G Ninja -DORBITONE_TESTS=ON "$@" >"$folder.configure.log" 2>&1 \
        || { cat "$folder.configure.log"; echo "test.sh: configuring $folder failed"; return 1; }
}

# Waits for a folder's configuration, started in the background while an earlier pass built and ran.
await_configured() {
    wait "$1" || { echo "test.sh: configuring $2 failed"; exit 1; }
}

run_suite() {
    local folder="$1"
    cmake --build "$folder" -j "$jobs"
    ctest --test-dir "$folder" --output-on-failure -j "$test_jobs" --timeout 1200 \
        --resource-spec-file "$display_spec" | tee "$folder/ctest-summary.log"
    # Any failure has stopped the script by now (pipefail). CTest counts suites; count their tests,
    # as each program listed them when it was linked.
    local listing program count
    for listing in "$folder"/tests/orbitone_tests_*_suites.cmake; do
        program="${listing%_suites.cmake}"
        if [[ -x "$program" ]]; then
            count="$(sed -n 's/^# tests: \([0-9]*\)$/\1/p' "$listing")"
            passed=$((passed + ${count:-0}))
        fi
    done
}

# How many of the given processes still run.
running_count() {
    local pid count=0
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null && count=$((count + 1))
    done
    echo "$count"
}

# The sanitizer builds' test programs and fuzzers are the largest files of a run. Once a pass has
# succeeded they go, and the passes that follow have the disk; the objects stay, so a rerun only relinks.
drop_test_programs() {
    find "$1/tests" -maxdepth 2 -type f -name 'orbitone_*' -perm -u+x -delete
}

# Every build here uses clang, whose precompiled headers make JUCE's headers cheap to include (and
# libFuzzer needs it); run.sh's release build uses gcc, so both compilers build the product.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
passed=0
start_displays "$test_jobs" "$display_spec"

# Runs one libFuzzer target for a bounded time on a copy of its seed corpus.
run_fuzzer() {
    local target="$1" corpus="$2" seconds="$3"
    local scratch status=0
    scratch="$(mktemp -d)"
    mkdir -p "$scratch/home/.config" "$scratch/corpus"
    cp "tests/fuzz/corpus/$corpus"/* "$scratch/corpus/"
    # libFuzzer adds what it finds to the corpus folder: give it a copy, and a home of its own.
    # An input that takes more than 30 s is a hang: it fails the run at once, with the input
    # written out, instead of holding the run for libFuzzer's default 20 minutes.
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
        "build/asan/tests/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 "$scratch/corpus" || status=$?
    rm -rf "$scratch"
    return "$status"
}

# Runs the fuzzers, side by side when there are cores for both: each is one process, and each
# still fuzzes for its whole time. Their output is printed whole when they end.
run_fuzzers() {
    local seconds="$1" logs state_pid preset_pid state_status=0 preset_status=0
    # Preset files reach the same reader through their own loaders: half the time is enough.
    local preset_seconds=$(((seconds + 1) / 2))
    logs="$(mktemp -d)"
    echo "== libFuzzer: state-chunk restore for ${seconds} s, preset and sub-preset files for ${preset_seconds} s"
    run_fuzzer orbitone_fuzz_state_chunk state_chunk "$seconds" >"$logs/state" 2>&1 &
    state_pid=$!
    ((jobs >= 2)) || wait "$state_pid" || state_status=$?
    run_fuzzer orbitone_fuzz_preset_file preset_file "$preset_seconds" >"$logs/preset" 2>&1 &
    preset_pid=$!
    ((jobs < 2)) || wait "$state_pid" || state_status=$?
    wait "$preset_pid" || preset_status=$?
    echo "-- libFuzzer: state-chunk restore"
    cat "$logs/state"
    echo "-- libFuzzer: preset and sub-preset files"
    cat "$logs/preset"
    rm -rf "$logs"
    if ((state_status != 0 || preset_status != 0)); then
        echo "test.sh: fuzzing found a fault"
        exit 1
    fi
    passed=$((passed + 2))
}

sanitize="${ORBITONE_SANITIZE:-1}"
tsan="${ORBITONE_TSAN:-1}"
[[ "$sanitize" != "0" ]] || tsan=0
# The sanitizer folders are configured while the optimised pass builds and runs: configuring is
# one process, and most of the tests wait more than they compute.
configure_folder build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "${clang[@]}"
if [[ "$sanitize" != "0" ]]; then
    # The same build carries the fuzzers: its product library also has their coverage hooks.
    configure_folder build/asan -DCMAKE_BUILD_TYPE=Debug -DORBITONE_SANITIZERS=ON -DORBITONE_FUZZ=ON "${clang[@]}" &
    asan_configure=$!
fi
if [[ "$tsan" != "0" ]]; then
    configure_folder build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBITONE_TSAN=ON "${clang[@]}" &
    tsan_configure=$!
fi

echo "== optimised build"
run_suite build/test

if [[ "$sanitize" != "0" ]]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
    export ASAN_OPTIONS="detect_leaks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    await_configured "$asan_configure" build/asan
    run_suite build/asan
    fuzz_seconds="${ORBITONE_FUZZ_SECONDS:-60}"
    if [[ "$fuzz_seconds" != "0" ]]; then
        run_fuzzers "$fuzz_seconds"
    fi
    drop_test_programs build/asan
fi

if [[ "$tsan" != "0" ]]; then
    echo "== ThreadSanitizer: the concurrency tests listed in tests/tsan-tests.txt"
    await_configured "$tsan_configure" build/tsan
    tsan_groups=()
    while read -r module filter; do
        [[ -z "$module" || "$module" == \#* ]] && continue
        tsan_groups+=("$module $filter")
    done < tests/tsan-tests.txt
    cmake --build build/tsan -j "$jobs" --target $(printf 'orbitone_tests_%s ' $(printf '%s\n' "${tsan_groups[@]}" | cut -d' ' -f1 | sort -u))
    # The groups run side by side, each on an X server of its own (numbered apart, so that no two
    # start on the same one), with at most $test_jobs at once;
    # each group's output is printed whole when it ends.
    tsan_logs="$(mktemp -d)"
    index=0
    tsan_pids=()
    for group in "${tsan_groups[@]}"; do
        read -r module filter <<< "$group"
        # (The X servers are jobs of this shell too: count the groups' own.)
        while (($(running_count "${tsan_pids[@]}") >= test_jobs)); do sleep 1; done
        # halt_on_error makes the first race fail the run; second_deadlock_stack names both lock orders;
        # the suppressions cover only a library that is not instrumented.
        (TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-suppressions.txt" xvfb-run -a -n $((90 + index)) -s "-screen 0 1920x1080x24 -noreset" \
            "build/tsan/tests/orbitone_tests_${module}" --gtest_filter="$filter" --gtest_brief=1 >"$tsan_logs/$index.log" 2>&1 \
            && echo 0 >"$tsan_logs/$index.rc" || echo 1 >"$tsan_logs/$index.rc") &
        tsan_pids+=($!)
        index=$((index + 1))
    done
    wait "${tsan_pids[@]}"
    tsan_failed=0
    for index in "${!tsan_groups[@]}"; do
        read -r module filter <<< "${tsan_groups[$index]}"
        if [[ "$(cat "$tsan_logs/$index.rc")" == "0" ]]; then
            echo "-- ThreadSanitizer ${module}: passed"
        else
            echo "-- ThreadSanitizer ${module}: FAILED"
            tsan_failed=1
        fi
        cat "$tsan_logs/$index.log"
        passed=$((passed + $("build/tsan/tests/orbitone_tests_${module}" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')))
    done
    rm -rf "$tsan_logs"
    if ((tsan_failed)); then
        echo "test.sh: the ThreadSanitizer pass failed"
        exit 1
    fi
    drop_test_programs build/tsan
fi

echo "test.sh: ${passed} passed, 0 failed"
