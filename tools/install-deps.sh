#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need. Runs as root; does
# nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang lld
    juce-modules-source juce-tools
    libflac-dev libvorbis-dev libogg-dev zlib1g-dev libpng-dev libjpeg-dev libcurl4-openssl-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libxtst-dev
    libfreetype-dev libfontconfig1-dev libgl-dev libasound2-dev
    nlohmann-json3-dev libfftw3-dev libsoxr-dev libxsimd-dev
    fonts-inter fonts-league-mono fonts-dejavu-core python3-fonttools
    libgtest-dev libbenchmark-dev xvfb xauth fst-dev libcpp-httplib-dev
    python3 libexpat1-dev locales
)

install_missing() {
    local package missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

install_missing "${packages[@]}"
# The sanitizer and fuzzer runtimes of the clang just installed (a recommendation of its package,
# which --no-install-recommends leaves out): named by its major version.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

# The locale tests run the host with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    echo "Generating the de_DE.UTF-8 locale"
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
# The address tests judge host names under a locale whose lower case of "I" is not "i".
if ! locale -a 2>/dev/null | grep -qix 'tr_TR.utf-\?8'; then
    echo "Generating the tr_TR.UTF-8 locale"
    localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi
