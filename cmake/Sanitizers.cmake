# Sanitizer and fuzzing builds (see CMakePresets.json and tools/run-sanitizers.sh).
#
#   -DTELVORIN_SANITIZE=address,undefined   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DTELVORIN_SANITIZE=thread              ThreadSanitizer
#   -DTELVORIN_FUZZ=ON                      libFuzzer's coverage in every library (clang)
#
# Every finding ends the program, so a test that meets one fails instead of printing a
# report that nobody reads.
set(TELVORIN_SANITIZE "" CACHE STRING
    "Sanitizers to build with: address,undefined or thread (empty: none)")
option(TELVORIN_FUZZ "Instrument every library for the fuzz targets' coverage (clang)" OFF)

if(TELVORIN_SANITIZE)
    add_compile_options(-fsanitize=${TELVORIN_SANITIZE} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TELVORIN_SANITIZE})
endif()

if(TELVORIN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TELVORIN_FUZZ needs clang (libFuzzer): CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Gives every program of a sanitizer build (tests and what they start included) the
# run-time options and suppressions of base/sanitizer_options.cpp. Called once all
# folders are in.
function(telvorin_add_sanitizer_options directory)
    if(NOT TELVORIN_SANITIZE)
        return()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/base/sanitizer_options.cpp)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder ${folders})
        telvorin_add_sanitizer_options(${folder})
    endforeach()
endfunction()
