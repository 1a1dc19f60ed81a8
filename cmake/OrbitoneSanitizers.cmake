# AddressSanitizer + UndefinedBehaviorSanitizer for the product, its tests and the host tool.
function(orbitone_apply_sanitizers target)
    if(ORBITONE_SANITIZERS)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

if(ORBITONE_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # The VST2 entry and callbacks cross between the host's declarations and the same ones the
        # plug-in wrapper includes inside its own namespace: one binary interface under two type
        # names, which clang's function-type check reports at every call.
        add_compile_options(-fno-sanitize=function)
        # Values from hosts and files reach enumerations as plain integers and are range-checked
        # there; the tests hand such values over on purpose.
        add_compile_options(-fno-sanitize=enum)
        # One runtime for the programs, the product library and the plug-in they load: clang's
        # shared one, found beside the compiler.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                        OUTPUT_VARIABLE ORBITONE_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(ORBITONE_ASAN_RUNTIME_DIR "${ORBITONE_ASAN_RUNTIME}" DIRECTORY)
        add_link_options(-shared-libsan LINKER:-rpath,${ORBITONE_ASAN_RUNTIME_DIR})
    endif()
endif()

# ThreadSanitizer cannot share a build with AddressSanitizer; it has a build folder of its own.
if(ORBITONE_TSAN)
    if(ORBITONE_SANITIZERS)
        message(FATAL_ERROR "ORBITONE_TSAN and ORBITONE_SANITIZERS exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
