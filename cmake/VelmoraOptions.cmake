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

# velmora_add_tests(<name> [PARTS <n> [ALONE <case>...]] SOURCES ... LIBRARIES ...): one
# GoogleTest executable. CTest runs each of its cases as a test of its own, found when the
# program is built. With PARTS, CTest runs the program's cases in n parts instead (GoogleTest's
# sharding), each part one test named <name>/part-<i>-of-<n>: for a program of many quick cases,
# where starting a process per case costs more than the cases (about 0.1 CPU-s a start under the
# sanitizers, so 570 cases took 140 s of test time one by one and 1.6 s in one process). Such a
# program's cases are chosen with --gtest_filter, not ctest -R. The cases named after ALONE
# (Suite.Case) leave the parts and are tests of their own, named as the case: a case that skips
# without root must be one, so that its skip names it and scripts/root-tests.sh can run it.
function(velmora_add_tests name)
    cmake_parse_arguments(ARG "" "PARTS" "ALONE;SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main GTest::gmock)
    # Where tests write the screenshots of their windows (tests/ui/framework/screenshot.h):
    # "screenshots" in the folder CTest runs them in, their build folder. A relative path keeps
    # the compile command the same in every checkout, so a shared compiler cache serves them.
    target_compile_definitions(${name} PRIVATE VELMORA_SCREENSHOT_DIR="screenshots")
    if(ARG_PARTS)
        # Declared in a file CTest includes, as gtest_discover_tests declares the cases, so that
        # the costs included after it reach these tests too.
        set(parts "")
        set(others "")
        if(ARG_ALONE)
            list(JOIN ARG_ALONE ":" alone)
            set(others "[=[--gtest_filter=-${alone}]=]")
        endif()
        math(EXPR last "${ARG_PARTS} - 1")
        foreach(index RANGE ${last})
            math(EXPR part "${index} + 1")
            set(test "${name}/part-${part}-of-${ARG_PARTS}")
            string(APPEND parts
                "add_test([=[${test}]=] [=[$<TARGET_FILE:${name}>]=] --gtest_brief=1 ${others})\n"
                "set_tests_properties([=[${test}]=] PROPERTIES TIMEOUT 120\n"
                "    WORKING_DIRECTORY [=[${CMAKE_CURRENT_BINARY_DIR}]=]\n"
                "    ENVIRONMENT \"GTEST_TOTAL_SHARDS=${ARG_PARTS};GTEST_SHARD_INDEX=${index}\")\n")
        endforeach()
        # As gtest_discover_tests declares a case: CTest counts it skipped when GoogleTest says so.
        foreach(test IN LISTS ARG_ALONE)
            string(APPEND parts
                "add_test([=[${test}]=] [=[$<TARGET_FILE:${name}>]=] [=[--gtest_filter=${test}]=])\n"
                "set_tests_properties([=[${test}]=] PROPERTIES TIMEOUT 120\n"
                "    WORKING_DIRECTORY [=[${CMAKE_CURRENT_BINARY_DIR}]=]\n"
                "    SKIP_REGULAR_EXPRESSION [=[\\[  SKIPPED \\]]=])\n")
        endforeach()
        set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_parts.cmake")
        file(GENERATE OUTPUT "${script}" CONTENT "${parts}")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
    endif()
    # Once the folder's tests are all declared, CTest gives the longest of them their cost.
    get_property(costs_included DIRECTORY PROPERTY VELMORA_TEST_COSTS_INCLUDED)
    if(NOT costs_included)
        set_property(DIRECTORY PROPERTY VELMORA_TEST_COSTS_INCLUDED TRUE)
        cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                       "${PROJECT_SOURCE_DIR}/tests/test_costs.cmake")
    endif()
endfunction()

# velmora_add_fuzzer(<name> SOURCES ... LIBRARIES ...): one libFuzzer target.
function(velmora_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZERS ${name})
endfunction()
