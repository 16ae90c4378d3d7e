# The Dante runtime's own formatter, fed with arbitrary formats and arguments.
velmora_add_fuzzer(dante_runtime_formatter_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_runtime_formatter_fuzzer.cpp
    LIBRARIES velmora_dante_runtime)
