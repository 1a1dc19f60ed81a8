# Compiler settings every build shares, whichever compiler and build type.
#
# Floating point: every multiply and every add rounds on its own. The DSP relies on it: a run solver
# and the per-sample step it stands in for, and the processor-specific copies of a loop chosen at
# load time, agree bit for bit only when no multiply is fused with an add, and compilers fuse by
# default where the processor can (gcc across statements, clang within an expression). Nothing may
# relax the arithmetic further.
add_compile_options(-ffp-contract=off)
foreach(flags CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_C_FLAGS_${ORBITONE_BUILD_TYPE} CMAKE_CXX_FLAGS_${ORBITONE_BUILD_TYPE})
    if("${${flags}}" MATCHES "-ffast-math|-Ofast|-ffp-contract=(fast|on)|-funsafe-math")
        message(FATAL_ERROR "${flags} (${${flags}}) relaxes the floating-point arithmetic the DSP relies on")
    endif()
endforeach()

# The toolkit's own sources compile with their warnings out of view (they are not ours to mend),
# and its headers count as system headers in our sources; our own code keeps every warning.
# (The module sources are listed once, in OrbitoneCompileTime.cmake, which is included before a
# target is made.)
function(orbitone_quiet_toolkit_warnings target)
    set_property(SOURCE ${orbitone_juce_module_sources} DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -w)
    target_include_directories(${target} SYSTEM BEFORE PUBLIC ${JUCE_MODULES_DIR})
endfunction()
