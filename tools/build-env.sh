# Sourced by run.sh and test.sh from the clone's top folder: the one compiler and the compiler cache
# both use, so the plug-in run.sh installs is built as the one the optimised test pass checks.
#
# clang builds everything: its precompiled headers make JUCE's headers cheap to include, and
# libFuzzer and the sanitizer passes need it.
orbitone_compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/orbitone-ccache}"
# The cache serves any clone of the repository: paths below the clone are hashed relative to it,
# and a source that loads a precompiled header hashes the digest cmake/ccache-compile.sh wrote of
# the header's inputs, the same in every clone, instead of the header, which is not.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=true
export CCACHE_PCH_EXTSUM=true
# A miss takes the included files from the compiler's dependency file instead of running the
# preprocessor first: about a seventh of a cold build's processor time (cmake/ccache-compile.sh).
export CCACHE_DEPEND=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-2G}" # one full test run stores about 0.3 GB

# A build folder configured with another compiler starts again: CMake would otherwise drop its
# cache itself, warning about it.
orbitone_forget_other_compiler() {
    local folder="$1" cached
    [[ -f "$folder/CMakeCache.txt" ]] || return 0
    cached="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$folder/CMakeCache.txt")"
    if [[ "$(basename "$cached")" != "clang++" ]]; then
        rm -rf "$folder"
    fi
}
