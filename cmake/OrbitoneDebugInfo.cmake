# Test builds carry line tables only: enough for every backtrace, sanitizer report and profiler,
# at a fraction of the compile and link time of full debug information. Debug sections are
# written compressed, by the compiler and again by the linker.
foreach(config DEBUG RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
endforeach()
add_compile_options(-gz)
add_link_options(-gz)
