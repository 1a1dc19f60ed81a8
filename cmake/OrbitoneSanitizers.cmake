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
endif()

# ThreadSanitizer cannot share a build with AddressSanitizer; it has a build folder of its own.
if(ORBITONE_TSAN)
    if(ORBITONE_SANITIZERS)
        message(FATAL_ERROR "ORBITONE_TSAN and ORBITONE_SANITIZERS exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
