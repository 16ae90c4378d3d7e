velmora_add_benchmark(dante_runtime_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_runtime_bench.cpp
    LIBRARIES velmora_dante_runtime velmora_bench_ratio
)
