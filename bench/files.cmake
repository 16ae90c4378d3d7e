velmora_add_benchmark(files_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_bench.cpp
    LIBRARIES velmora_files velmora_models velmora_bench_ratio
)
