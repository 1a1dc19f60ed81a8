# ccache keeps rebuilds fast, also for a clone in another folder (CI builds a fresh clone): test.sh
# sets CCACHE_BASEDIR to the clone and CCACHE_NOHASHDIR, and the compilers write paths below the
# clone relative to it, so the same commit compiles to the same objects wherever it lies.
# Compiles go through cmake/ccache-compile.sh, which also lets a precompiled header's users hit in
# another clone.
find_program(ORBITONE_CCACHE ccache)
if(ORBITONE_CCACHE)
    set(ORBITONE_COMPILE_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/ccache-compile.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set(CMAKE_C_COMPILER_LAUNCHER ${ORBITONE_COMPILE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORBITONE_COMPILE_LAUNCHER})
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
