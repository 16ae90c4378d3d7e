# Included by CTest in each test folder once the folder's tests are declared. It gives the tests
# that take longest (test_costs.txt: seconds in the sanitizer tree, then the test's name) their
# COST, so that where CTest has no timings of its own yet (a fresh clone in CI) it starts them
# first and none of them begins near the end of a parallel run, where it would run alone. A
# tree's own timings (Testing/Temporary/CTestCostData.txt) take over once it has run its tests.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/test_costs.txt" velmora_test_costs REGEX "^[0-9]")
foreach(line IN LISTS velmora_test_costs)
    if(line MATCHES "^([0-9.]+) (.+)$")
        set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES COST "${CMAKE_MATCH_1}")
    endif()
endforeach()
