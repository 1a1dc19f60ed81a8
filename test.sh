#!/usr/bin/env bash
# Builds Orbitone with its tests and runs them all: once optimised, once under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the concurrency tests under ThreadSanitizer while the
# AddressSanitizer build fuzzes the state-chunk restore and the preset-file loaders for a bounded
# time. The optimised pass builds the plug-in as run.sh does (the same compiler, flags and build
# type), with line tables.
# Settings read from the environment:
#   ORBITONE_SANITIZE=0       skips both sanitizer passes and the fuzzing
#   ORBITONE_TSAN=0           skips only the ThreadSanitizer pass
#   ORBITONE_FUZZ_SECONDS=N   fuzzes the state chunk for N seconds, the preset files half as long
#                             (60; 0 skips the fuzzing)
#   ORBITONE_JOBS=N           caps the build and test parallelism (the number of cores)
#   ORBITONE_TEST_JOBS=N      the number of test suites CTest runs at once
#   ORBITONE_BUILD_AHEAD=0|1  builds the next pass while a pass's tests run (1 on 6 cores or more)
#   CCACHE_DIR, CCACHE_MAXSIZE  the compiler cache's folder and size (tools/build-env.sh)
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

source tools/build-env.sh
jobs="${ORBITONE_JOBS:-$(nproc)}" # ORBITONE_JOBS caps the build and test parallelism
# Many suites spend most of their time waiting (for a child host process, a local server's reply or
# a window's next frame), so CTest runs a few more than there are cores: up to twice as many on a
# small machine, at most four more on a large one. ORBITONE_TEST_JOBS sets the number.
test_jobs="${ORBITONE_TEST_JOBS:-$((jobs + (jobs < 4 ? jobs : 4)))}"

# X servers for the tests. Each window suite takes one whole (CTest shares them out as the
# "displays" resource), so there are as many as window suites can run at once: one for each job
# CTest may run, or fewer where a pass has fewer window suites. The other tests use one more, the
# first, which no window suite gets: host tests open editors there, and a window of theirs would
# cover where a window suite presses. They never reset between clients, so the atoms one test
# process creates are there for the next.
start_displays() {
    local count="$1" spec="$2" index number fd_files=() entries=()
    ((count >= 1)) || count=1
    count=$((count + 1))
    # Started side by side; each writes its display number once it listens.
    for ((index = 0; index < count; index++)); do
        fd_files+=("$(mktemp)")
        Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"${fd_files[index]}" >/dev/null 2>&1 &
    done
    for ((index = 0; index < count; index++)); do
        number=""
        for _ in $(seq 100); do
            number="$(tr -dc '0-9' <"${fd_files[index]}")"
            [[ -n "$number" ]] && break
            sleep 0.1
        done
        rm -f "${fd_files[index]}"
        [[ -n "$number" ]] || { echo "test.sh: an X server did not start"; exit 1; }
        if ((index == 0)); then
            export DISPLAY=":${number}"
        else
            entries+=("{\"id\": \"${number}\", \"slots\": 1}")
        fi
    done
    # Every suite takes one slot of "load", a timed suite (cmake/OrbitoneTestSuites.cmake) 64: half
    # as many suites as there are cores run beside it.
    local load=$((64 + (jobs > 2 ? jobs / 2 : 1)))
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [%s], "load": [{"id": "0", "slots": %d}]}]}\n' \
        "$(IFS=,; echo "${entries[*]}")" "$load" >"$spec"
}

# Ends a process and every process below it (a background build and the compilers it started).
end_tree() {
    local pid="$1" child
    for child in $(pgrep -P "$pid" 2>/dev/null); do
        end_tree "$child"
    done
    kill "$pid" 2>/dev/null || true
}

# Names a step of the run and how far into the run it starts.
announce() {
    echo "== $* (at ${SECONDS} s)"
}

display_spec="$(mktemp)"
# Whatever ends the script, also a failed pass, ends its jobs that still run (X servers, background
# configures, builds and tests) and what they started. A job that has ended is not signalled: by
# then another process may hold its number. tools/check-exit-trap.sh checks this trap.
trap 'for pid in $(jobs -pr); do end_tree "$pid"; done; rm -f "$display_spec"' EXIT

# Configures a build folder, with its output kept in a log that is shown only if it fails.
configure_folder() {
    local folder="$1"
    shift
    mkdir -p build
    cmake -S . -B "$folder" -G Ninja -DORBITONE_TESTS=ON "$@" >"$folder.configure.log" 2>&1 \
        || { cat "$folder.configure.log"; echo "test.sh: configuring $folder failed"; return 1; }
}

# Every background job starts here, under errexit as the script runs, and leaves its exit status in
# the file named for it; await_background waits for it and reads that file. The status is read from
# the file, not from `wait`: this shell forks many processes, and once the system's process numbers
# wrap around, a later child can take the number of a finished job, and bash then forgets that job's
# status ("pid ... is not a child of this shell").
declare -A background_jobs
start_background() {
    local status_file="$1"
    shift
    rm -f "$status_file"
    # shellcheck disable=SC2064 # the file is named now, the status is read at exit
    ( trap "echo \$? >${status_file@Q}" EXIT; "$@" ) &
    background_jobs[$status_file]=$!
}

# Waits for the job of a status file and returns its exit status (1 if it left none). A job whose
# file is there is not waited for: it has ended, or is about to, and a later child may have its number.
await_background() {
    local status=1
    [[ -s "$1" ]] || wait "${background_jobs[$1]}" 2>/dev/null || true
    [[ -s "$1" ]] && read -r status <"$1"
    return "$status"
}

# Waits for a folder's configuration, started in the background while an earlier pass built and ran.
await_configured() {
    await_background "$1.configure.status" || { echo "test.sh: configuring $1 failed"; exit 1; }
}

# Counts the tests in the given GoogleTest result files (--gtest_output=json) that passed and that
# were skipped, and adds them to the run's totals.
count_results() {
    local counts
    counts="$(python3 - "$@" <<'PYTHON'
import json, sys
passed = skipped = 0
for path in sys.argv[1:]:
    with open(path) as file:
        for suite in json.load(file).get("testsuites", []):
            for test in suite.get("testsuite", []):
                if test.get("status") != "RUN" or test.get("failures"):
                    continue
                if test.get("result") == "SKIPPED":
                    skipped += 1
                else:
                    passed += 1
print(passed, skipped)
PYTHON
)"
    passed=$((passed + ${counts% *}))
    skipped=$((skipped + ${counts#* }))
}

# Builds a folder's plug-in and test programs.
build_suite() {
    cmake --build "$1" -j "$jobs"
}

# Runs a built folder's tests with CTest.
test_suite() {
    local folder="$1" window_suites
    announce "tests of $folder"
    if [[ ! -s "$display_spec" ]]; then
        window_suites="$(cat "$folder"/tests/orbitone_tests_*_suites.cmake | grep -c 'RESOURCE_GROUPS displays' || true)"
        start_displays "$((window_suites < test_jobs ? window_suites : test_jobs))" "$display_spec"
    fi
    # Each suite writes its results there (cmake/OrbitoneTestSuites.cmake); an earlier run's go first.
    rm -rf "$folder/test-results"
    ctest --test-dir "$folder" --output-on-failure -j "$test_jobs" --timeout 1200 \
        --resource-spec-file "$display_spec" | tee "$folder/ctest-summary.log"
}

# Counts the tests of a folder whose tests passed.
count_suite() {
    local results=("$1"/test-results/*.json)
    [[ -f "${results[0]}" ]] || { echo "test.sh: $1 wrote no test results"; exit 1; }
    count_results "${results[@]}"
}

# The sanitizer builds' test programs and fuzzers are the largest files of a run. Once they have
# run they go, and the passes that follow have the disk; the objects stay, so a rerun only relinks.
drop_test_programs() {
    find "$1" -maxdepth 1 -type f -name 'orbitone_*' -perm -u+x -delete
}

passed=0
skipped=0

# Code under src/ reaches files, XML, JSON, stored numbers, addresses, programs and thread stops only
# through their gates, and includes only files of its own layer or one below (docs/MAP.md); the check
# first proves that each of its rules catches what it is made for; then this script's exit trap is
# checked. They run while the first folder is configured and built; a failure stops the run before the
# first tests.
check_sources() {
    python3 tools/check-sources.py --self-test && python3 tools/check-sources.py && tools/check-exit-trap.sh
}
mkdir -p build
start_background build/source-checks.status check_sources >build/source-checks.log 2>&1
finish_source_checks() {
    await_background build/source-checks.status \
        || { cat build/source-checks.log; echo "test.sh: the source checks failed"; exit 1; }
    grep '^skipped' build/source-checks.log || true
}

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

# Starts both fuzzers in the background. They fuzz for a fixed time, not a fixed amount of work,
# so they run beside another pass (named by the second argument) instead of before it;
# finish_fuzzers waits for them and prints their output whole.
fuzz_logs=""
start_fuzzers() {
    local seconds="$1" beside="$2"
    # Preset files reach the same reader through their own loaders: half the time is enough.
    local preset_seconds=$(((seconds + 1) / 2))
    fuzz_logs="$(mktemp -d)"
    announce "libFuzzer: state-chunk restore for ${seconds} s, preset and sub-preset files for ${preset_seconds} s, beside ${beside}"
    start_background "$fuzz_logs/state.status" run_fuzzer orbitone_fuzz_state_chunk state_chunk "$seconds" >"$fuzz_logs/state" 2>&1
    start_background "$fuzz_logs/preset.status" run_fuzzer orbitone_fuzz_preset_file preset_file "$preset_seconds" >"$fuzz_logs/preset" 2>&1
}

finish_fuzzers() {
    local state_status=0 preset_status=0
    await_background "$fuzz_logs/state.status" || state_status=$?
    await_background "$fuzz_logs/preset.status" || preset_status=$?
    echo "-- libFuzzer: state-chunk restore"
    cat "$fuzz_logs/state"
    echo "-- libFuzzer: preset and sub-preset files"
    cat "$fuzz_logs/preset"
    # The fuzzers tear JUCE down before they exit, so a leak report or an assertion at exit is a
    # real one.
    local reports=0
    grep -qE 'Leaked objects|JUCE Assertion failure' "$fuzz_logs/state" "$fuzz_logs/preset" && reports=1
    rm -rf "$fuzz_logs"
    if ((state_status != 0 || preset_status != 0)); then
        echo "test.sh: fuzzing found a fault"
        exit 1
    fi
    if ((reports)); then
        echo "test.sh: a fuzzer reported leaked objects or an assertion"
        exit 1
    fi
    passed=$((passed + 2))
    drop_test_programs build/asan/tests/fuzz
}

sanitize="${ORBITONE_SANITIZE:-1}"
tsan="${ORBITONE_TSAN:-1}"
[[ "$sanitize" != "0" ]] || tsan=0
# The sanitizer folders are configured while the optimised pass builds and runs: configuring is
# one process, and most of the tests wait more than they compute. (Configured beside the optimised
# folder, they slowed its configure by two thirds, while the cores waited for it.)
for folder in build/test build/asan build/tsan; do
    orbitone_forget_other_compiler "$folder"
done
configure_folder build/test -DCMAKE_BUILD_TYPE=Release -DORBITONE_LINE_TABLES=ON "${orbitone_compiler[@]}"
if [[ "$sanitize" != "0" ]]; then
    # The same build carries the fuzzers: its product library also has their coverage hooks.
    start_background build/asan.configure.status \
        configure_folder build/asan -DCMAKE_BUILD_TYPE=Debug -DORBITONE_SANITIZERS=ON -DORBITONE_FUZZ=ON "${orbitone_compiler[@]}"
fi
if [[ "$tsan" != "0" ]]; then
    start_background build/tsan.configure.status \
        configure_folder build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBITONE_TSAN=ON "${orbitone_compiler[@]}"
fi

# The concurrency tests: a line per group, "module filter".
tsan_groups=()
while read -r module filter; do
    [[ -z "$module" || "$module" == \#* ]] && continue
    tsan_groups+=("$module $filter")
done < tests/tsan-tests.txt

# Builds the ThreadSanitizer test programs that hold the groups from the first given (0 if none)
# up to the one before the second (to the last if none), in one build.
build_tsan_programs() {
    local first="${1:-0}" end="${2:-${#tsan_groups[@]}}" modules
    modules="$(printf '%s\n' "${tsan_groups[@]:first:end-first}" | cut -d' ' -f1 | sort -u)"
    # shellcheck disable=SC2046 # one target a module
    cmake --build build/tsan -j "$jobs" --target $(printf 'orbitone_tests_%s ' $modules)
}

# The groups whose programs are built first (ahead, with cores to spare).
tsan_first_groups=2

# Runs one ThreadSanitizer group, the given index of tsan_groups, into files of that index in
# $tsan_logs. halt_on_error makes the first race fail the run; second_deadlock_stack names both lock
# orders; the suppressions cover only a library that is not instrumented. A group of window tests
# gets an X server of its own (numbered apart, so that no two start on the same one), the others the
# first display the other passes started. GoogleTest passes a filter that selects nothing, and a
# renamed test leaves its pattern selecting nothing: each pattern of the filter must have run a test.
run_tsan_group() {
    local index="$1" module filter x_server=()
    read -r module filter <<< "${tsan_groups[index]}"
    if grep -q 'RESOURCE_GROUPS displays' "build/tsan/tests/orbitone_tests_${module}_suites.cmake"; then
        x_server=(xvfb-run -a -n $((90 + index)) -s "-screen 0 1920x1080x24 -noreset")
    fi
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-suppressions.txt" "${x_server[@]}" \
        "build/tsan/tests/orbitone_tests_${module}" --gtest_filter="$filter" --gtest_brief=1 --gtest_output="json:$tsan_logs/$index.json"
    python3 - "$filter" "$tsan_logs/$index.json" <<'PYTHON'
import fnmatch, json, sys
with open(sys.argv[2]) as file:
    ran = [suite["name"] + "." + test["name"] for suite in json.load(file)["testsuites"]
           for test in suite["testsuite"] if test.get("status") == "RUN"]
unmatched = [pattern for pattern in sys.argv[1].split("-")[0].split(":") if not fnmatch.filter(ran, pattern)]
if unmatched:
    sys.exit("test.sh: no test ran for " + ", ".join(unmatched))
PYTHON
}

# Whether $test_jobs of the groups before the given one still run (a group that has ended has left
# its status file). Builtins only: see run_tsan_groups.
tsan_groups_full() {
    local earlier running=0
    for ((earlier = 0; earlier < $1; earlier++)); do
        [[ -s "$tsan_logs/$earlier.status" ]] || running=$((running + 1))
    done
    ((running >= test_jobs))
}

# Starts the ThreadSanitizer groups side by side, with at most $test_jobs at once; report_tsan_groups
# waits for them, prints and counts them. Built ahead, the programs of the first groups (and the
# product library) are waited for; those groups then run while one build here makes all the other
# programs, whose groups start once it is done. (Built one after another, the small programs' builds
# left a chain of short builds and runs to end the pass alone. That build runs at the priority of the
# AddressSanitizer tests beside it: held back until they ended, it left the groups to run alone at the
# end.) Otherwise one build makes every program first.
run_tsan_groups() {
    local index
    tsan_logs="$(mktemp -d)"
    finish_build build/tsan build_tsan_programs
    for index in "${!tsan_groups[@]}"; do
        if [[ "$build_ahead" == "1" ]] && ((index == tsan_first_groups)); then
            build_tsan_programs "$tsan_first_groups" >build/tsan.build.log 2>&1 \
                || { cat build/tsan.build.log; echo "test.sh: building build/tsan failed"; exit 1; }
        fi
        # Nothing forks between the count and `wait -n`, so a group that ends in between is not yet
        # reported by bash, and ends the wait at once.
        while tsan_groups_full "$index"; do wait -n || true; done
        start_background "$tsan_logs/$index.status" run_tsan_group "$index" >"$tsan_logs/$index.log" 2>&1
    done
}

report_tsan_groups() {
    local failed=0 index module
    for index in "${!tsan_groups[@]}"; do
        module="${tsan_groups[index]%% *}"
        if await_background "$tsan_logs/$index.status"; then
            echo "-- ThreadSanitizer ${module}: passed"
        else
            echo "-- ThreadSanitizer ${module}: FAILED"
            failed=1
        fi
        cat "$tsan_logs/$index.log"
        [[ -f "$tsan_logs/$index.json" ]] && count_results "$tsan_logs/$index.json"
    done
    rm -rf "$tsan_logs"
    if ((failed)); then
        echo "test.sh: the ThreadSanitizer pass failed"
        exit 1
    fi
    drop_test_programs build/tsan/tests
}

# On a machine with cores to spare, the next pass builds while this pass's tests run: most of them
# wait for a child process, a reply or a window's next frame. The AddressSanitizer build and the
# ThreadSanitizer build of the longest groups' programs run at a lower priority, their output kept
# in logs that are shown only if they fail. The ThreadSanitizer pass and the fuzzing then run beside
# the AddressSanitizer tests, instead of after them. (Built beside those tests, the ThreadSanitizer
# product library left the longest groups to start late and end the run alone. On two cores building
# ahead slowed the tests by more than it saved.) ORBITONE_BUILD_AHEAD=0 or 1 decides it.
build_ahead="${ORBITONE_BUILD_AHEAD:-$((jobs >= 6 ? 1 : 0))}"
run_niced() {
    renice -n 10 -p "$BASHPID" >/dev/null 2>&1 || true
    "$@"
}
start_build_ahead() {
    local folder="$1"
    shift
    start_background "$folder.build.status" run_niced "$@" >"$folder.build.log" 2>&1
}
# Waits for a build started ahead, or builds now; stops the run if the build failed.
finish_build() {
    local folder="$1"
    shift
    if [[ -v "background_jobs[$folder.build.status]" ]]; then
        await_background "$folder.build.status" || { cat "$folder.build.log"; echo "test.sh: building $folder failed"; exit 1; }
    else
        "$@" || { echo "test.sh: building $folder failed"; exit 1; }
    fi
}

announce "optimised build"
build_suite build/test
finish_source_checks
if [[ "$sanitize" != "0" && "$build_ahead" == "1" ]]; then
    await_configured build/asan
    start_build_ahead build/asan build_suite build/asan
    if [[ "$tsan" != "0" ]]; then
        await_configured build/tsan
        start_build_ahead build/tsan build_tsan_programs 0 "$tsan_first_groups"
    fi
fi
test_suite build/test
count_suite build/test

fuzz_seconds="${ORBITONE_FUZZ_SECONDS:-60}"
tsan_logs=""
if [[ "$sanitize" != "0" ]]; then
    announce "AddressSanitizer + UndefinedBehaviorSanitizer build"
    export ASAN_OPTIONS="detect_leaks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    await_configured build/asan
    finish_build build/asan build_suite build/asan
    if [[ "$build_ahead" == "1" && "$fuzz_seconds" != "0" ]]; then
        start_fuzzers "$fuzz_seconds" "the AddressSanitizer tests"
    fi
    if [[ "$build_ahead" == "1" && "$tsan" != "0" ]]; then
        await_configured build/tsan
        announce "ThreadSanitizer: the concurrency tests listed in tests/tsan-tests.txt, built and run beside the AddressSanitizer tests"
        # This shell starts the groups, since it started their build ahead (a shell waits only for
        # its own children); the AddressSanitizer tests run in the background meanwhile.
        start_background build/asan.tests.status test_suite build/asan
        run_tsan_groups
        await_background build/asan.tests.status || exit 1
    else
        test_suite build/asan
    fi
    count_suite build/asan
    drop_test_programs build/asan/tests
    if [[ "$build_ahead" != "1" && "$fuzz_seconds" != "0" ]]; then
        start_fuzzers "$fuzz_seconds" "the next pass"
    fi
fi

if [[ "$tsan" != "0" ]]; then
    if [[ -n "$tsan_logs" ]]; then
        announce "ThreadSanitizer: the groups' results"
    else
        announce "ThreadSanitizer: the concurrency tests listed in tests/tsan-tests.txt"
        await_configured build/tsan
        run_tsan_groups
    fi
    report_tsan_groups
fi

[[ -z "$fuzz_logs" ]] || finish_fuzzers

echo "test.sh: ${passed} passed, 0 failed, ${skipped} skipped, in ${SECONDS} s"
