velmora_add_benchmark(dante_browse_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_bench.cpp
    LIBRARIES velmora_dante_browse
)
