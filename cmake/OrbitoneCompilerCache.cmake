# ccache keeps clean-clone rebuilds (CI) fast.
find_program(ORBITONE_CCACHE ccache)
if(ORBITONE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${ORBITONE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORBITONE_CCACHE})
endif()
