# Compile-time measures for the plug-in's own sources.
#
# JUCE's headers are many times larger than any of our sources: parsed once per build folder into
# a precompiled header, they no longer dominate the build. JUCE's module sources configure their
# module before including it, so they compile without it.
set(ORBITONE_PRECOMPILED_HEADER ${CMAKE_CURRENT_LIST_DIR}/precompiled/OrbitoneJuceHeaders.h)
file(GLOB orbitone_juce_module_sources ${JUCE_MODULES_DIR}/*/*.cpp ${JUCE_MODULES_DIR}/*/*.c)
set_source_files_properties(${orbitone_juce_module_sources} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
# Under the sanitizers JUCE's own sources keep AddressSanitizer, but not the undefined-behaviour
# checks, which are for our code: they took about two fifths of the compile of JUCE's large module
# sources (the longest compiles of the build) and slowed every drawing the window tests wait for.
# Our calls into JUCE stay checked where our code makes them.
if(ORBITONE_SANITIZERS)
    set_property(SOURCE ${orbitone_juce_module_sources} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

# Only clang loads a precompiled header lazily; gcc reads its whole image into every source and
# gains nothing, so a gcc build would parse the headers as before. Every build of ours is clang's
# (tools/build-env.sh), the Release build run.sh installs included. A compiler that finds a
# precompiled header unusable silently parses the headers again; the warning makes such a slow
# build visible.
set(ORBITONE_PRECOMPILE OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(ORBITONE_PRECOMPILE ON)
    # LLVM's linker links the sanitizer builds' large libraries in seconds rather than minutes.
    add_link_options(-fuse-ld=lld)
    # The sources load the precompiled header alone, without naming the header it was made from:
    # that name is an absolute path below the build folder, which ccache would hash.
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

function(orbitone_precompile_juce target)
    if(ORBITONE_PRECOMPILE)
        target_precompile_headers(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ORBITONE_PRECOMPILED_HEADER}>)
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
    endif()
endfunction()

# The test programs link the plug-in's code as one shared library instead of each carrying a
# copy: that library needs its symbols visible. The plug-in file itself still exports only its
# entry points: the linker keeps every symbol of the static libraries it is made from local.
function(orbitone_export_for_tests shared_code_target plugin_target)
    if(ORBITONE_TESTS)
        set_target_properties(${shared_code_target} PROPERTIES
            C_VISIBILITY_PRESET default
            CXX_VISIBILITY_PRESET default
            VISIBILITY_INLINES_HIDDEN OFF)
        # Calls inside the library stay direct and inlinable although its symbols are visible.
        target_compile_options(${shared_code_target} PRIVATE -fno-semantic-interposition)
    endif()
    target_link_options(${plugin_target} PRIVATE LINKER:--exclude-libs,ALL)
    # Once loaded, the plug-in stays in the host process until it ends, as it did while it exported
    # unique symbols: a host that closes and reopens it gets the same image back, and no thread or
    # process-wide cache of its libraries outlives the code it belongs to.
    target_link_options(${plugin_target} PRIVATE LINKER:-z,nodelete)
    # clang's sanitizer runtimes live in the host program, not in the plug-in file: its references
    # to them stay open until the plug-in is loaded (JUCE links plug-ins with --no-undefined).
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (ORBITONE_SANITIZERS OR ORBITONE_TSAN))
        target_link_options(${plugin_target} PRIVATE LINKER:-z,undefs)
    endif()
endfunction()

# Our sources compile in batches: one translation unit per few neighbouring files of a folder, so
# the inline code of JUCE's headers is compiled and optimised once per batch rather than once per
# file. The batch files include the sources by their path below src/, so a batch compiles the same
# in any clone of the repository.
set(ORBITONE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of one folder compiled as one translation unit")
function(orbitone_unity_batches out_var source_root)
    set(batches)
    set(by_folder)
    set(alone)
    foreach(source ${ARGN})
        # A source that configures JUCE before including it compiles alone, without the
        # precompiled header, which holds JUCE as every other source sees it.
        file(STRINGS ${source} configures_juce REGEX "^#define JUCE_")
        if(configures_juce)
            list(APPEND alone ${source})
            set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            continue()
        endif()
        file(RELATIVE_PATH relative ${source_root} ${source})
        get_filename_component(folder ${relative} DIRECTORY)
        string(MAKE_C_IDENTIFIER "${folder}" folder_id)
        list(APPEND by_folder ${folder_id})
        list(APPEND orbitone_unity_${folder_id} ${relative})
    endforeach()
    list(REMOVE_DUPLICATES by_folder)
    foreach(folder_id ${by_folder})
        list(SORT orbitone_unity_${folder_id})
        set(index 0)
        set(count 0)
        set(content "")
        foreach(relative ${orbitone_unity_${folder_id}})
            string(APPEND content "#include \"${relative}\"\n")
            math(EXPR count "${count} + 1")
            if(count EQUAL ORBITONE_UNITY_BATCH_SIZE)
                set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${folder_id}_${index}.cpp)
                file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
                list(APPEND batches ${batch})
                math(EXPR index "${index} + 1")
                set(count 0)
                set(content "")
            endif()
        endforeach()
        if(count GREATER 0)
            set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${folder_id}_${index}.cpp)
            file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
            list(APPEND batches ${batch})
        endif()
    endforeach()
    set(${out_var} ${batches} ${alone} PARENT_SCOPE)
endfunction()
