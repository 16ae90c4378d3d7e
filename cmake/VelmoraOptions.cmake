# Build options shared by every target of the project.

option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)
option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMORA_BUILD_TESTS "Build the unit tests" ON)
option(VELMORA_BUILD_BENCHMARKS "Build the benchmarks" ON)
option(VELMORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(VELMORA_UNITY_BUILD "Compile the targets of VELMORA_UNITY_TARGETS in batches, as CI does" OFF)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_compile_options(-Wall -Wextra)
if(VELMORA_WERROR)
    add_compile_options(-Werror)
endif()

if(VELMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(VELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VELMORA_FUZZ needs clang (configure with CXX=clang++)")
    endif()
    # Instrument the project's code for coverage; only the fuzz executables link the
    # fuzzer's own main. Every sanitizer error ends the run: an undefined operation is a
    # crash that libFuzzer keeps as a reproducer, not a line in the output.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# velmora_add_tests(<name> SOURCES ... LIBRARIES ...): one GoogleTest executable whose
# cases CTest discovers one by one.
function(velmora_add_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main GTest::gmock)
    # Where tests write the screenshots of their windows (tests/ui/framework/screenshot.h):
    # "screenshots" in the folder CTest runs them in, their build folder. A relative path keeps
    # the compile command the same in every checkout, so a shared compiler cache serves them.
    target_compile_definitions(${name} PRIVATE VELMORA_SCREENSHOT_DIR="screenshots")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# velmora_add_fuzzer(<name> SOURCES ... LIBRARIES ...): one libFuzzer target.
function(velmora_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZERS ${name})
endfunction()
