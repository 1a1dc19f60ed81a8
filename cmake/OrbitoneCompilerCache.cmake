# ccache keeps rebuilds fast, also for a clone in another folder (CI builds a fresh clone): test.sh
# sets CCACHE_BASEDIR to the clone and CCACHE_NOHASHDIR, and the compilers write paths below the
# clone relative to it, so the same commit compiles to the same objects wherever it lies.
find_program(ORBITONE_CCACHE ccache)
if(ORBITONE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${ORBITONE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORBITONE_CCACHE})
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
