#!/usr/bin/env bash
# Builds Orbitone with its tests and runs them all: once optimised, once under AddressSanitizer
# and UndefinedBehaviorSanitizer. ORBITONE_SANITIZE=0 skips the sanitizer pass.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orbitone-ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="$(nproc)"

run_suite() {
    local folder="$1"
    shift
    cmake -S . -B "$folder" -G Ninja -DORBITONE_TESTS=ON "$@" >/dev/null
    cmake --build "$folder" -j "$jobs"
    # The editor and message-thread tests need a display; Xvfb gives them a real X server.
    xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$folder" --output-on-failure -j "$jobs" --timeout 600
}

echo "== optimised build"
run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [[ "${ORBITONE_SANITIZE:-1}" != "0" ]]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DORBITONE_SANITIZERS=ON
fi
