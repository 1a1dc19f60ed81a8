# Test builds carry line tables only: enough for every backtrace, sanitizer report and profiler,
# at a fraction of the compile and link time of full debug information. Debug sections are
# written compressed, by the compiler and again by the linker.
foreach(config DEBUG RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
endforeach()
add_compile_options(-gz)
add_link_options(-gz)

# JUCE's recommended flags ask a Debug build for full debug information without optimisation.
# Our Debug builds are the sanitizer test builds: line tables are enough there too, and -O1 keeps
# every sanitizer check while the tests run faster than unoptimised.
# Linked after JUCE's flags, so these come later on the command line and win.
add_library(orbitone_debug_build_flags INTERFACE)
target_compile_options(orbitone_debug_build_flags INTERFACE $<$<CONFIG:Debug>:-g1 -O1>)
