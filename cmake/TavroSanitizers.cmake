# Instrumented builds, each in a build folder of its own (scripts/test-tsan,
# scripts/fuzz-state). The flags go on everything configured after this file,
# JUCE's own compilation included: a race or overflow half inside JUCE is only
# seen when both halves are instrumented.

set(TAVRO_SANITIZE "" CACHE STRING "Sanitizer for every target: thread, address or undefined; empty for none")
set_property(CACHE TAVRO_SANITIZE PROPERTY STRINGS "" thread address undefined)
option(TAVRO_FUZZ "Build the libFuzzer targets (needs clang); instruments everything with ASan" OFF)

if(TAVRO_SANITIZE)
    if(NOT TAVRO_SANITIZE MATCHES "^(thread|address|undefined)$")
        message(FATAL_ERROR "TAVRO_SANITIZE must be thread, address or undefined, not '${TAVRO_SANITIZE}'")
    endif()
    add_compile_options(-fsanitize=${TAVRO_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${TAVRO_SANITIZE})
endif()

if(TAVRO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAVRO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()
    if(TAVRO_SANITIZE AND NOT TAVRO_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "TAVRO_FUZZ builds with AddressSanitizer; leave TAVRO_SANITIZE empty")
    endif()
    # Coverage feedback for all code (the XML parser the blocks reach is JUCE's);
    # only the fuzzer executables link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address)
endif()
