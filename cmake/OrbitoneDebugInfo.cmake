# Test builds carry line tables only: enough for every backtrace, sanitizer report and profiler,
# at a fraction of the compile and link time of full debug information. Debug sections are
# written compressed, by the compiler and again by the linker.
foreach(config DEBUG RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
endforeach()
add_compile_options(-gz)
add_link_options(-gz)

# JUCE's recommended flags ask a RelWithDebInfo build (the ThreadSanitizer pass) for full debug
# information: line tables there too, and -O1, which ThreadSanitizer needs no more than, for a
# build that times nothing.
set(ORBITONE_RELWITHDEBINFO_FLAGS $<$<CONFIG:RelWithDebInfo>:-g1 -O1>)

# JUCE's recommended flags ask a Debug build for full debug information without optimisation.
# Our Debug builds are the sanitizer test builds: line tables are enough there too, and -O1 keeps
# every sanitizer check while the tests run faster than unoptimised.
# Linked after JUCE's flags, so these come later on the command line and win.
add_library(orbitone_debug_build_flags INTERFACE)
target_compile_options(orbitone_debug_build_flags INTERFACE $<$<CONFIG:Debug>:-g1 -O1> ${ORBITONE_RELWITHDEBINFO_FLAGS})

# The tests' own code in a Debug or Release build is not optimised: it then compiles in well under
# half the time (in a Debug build with every sanitizer check), while the plug-in's code it drives
# keeps the build's optimisation. A test program whose own loops carry the work (the engine's renders
# through the DSP core's steps) sets ORBITONE_OPTIMISED_TEST_CODE and keeps it (-O1 in a Debug
# build); it then needs a precompiled header of its own.
add_library(orbitone_test_code_flags INTERFACE)
target_compile_options(orbitone_test_code_flags INTERFACE
    $<$<CONFIG:Debug>:-g1>
    $<$<CONFIG:Debug>:$<IF:$<BOOL:$<TARGET_PROPERTY:ORBITONE_OPTIMISED_TEST_CODE>>,-O1,-O0>>
    $<$<CONFIG:Release>:$<$<NOT:$<BOOL:$<TARGET_PROPERTY:ORBITONE_OPTIMISED_TEST_CODE>>>:-O0>>
    ${ORBITONE_RELWITHDEBINFO_FLAGS})

# The optimised test pass builds what run.sh installs, a Release build with the same compiler and
# flags, and adds line tables (which leave the code as it is) for its backtraces and profiles.
option(ORBITONE_LINE_TABLES "Add line tables to a Release build" OFF)
if(ORBITONE_LINE_TABLES)
    add_compile_options($<$<CONFIG:Release>:-g1>)
endif()
