velmora_add_benchmark(worker_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/worker_bench.cpp
    LIBRARIES velmora_worker velmora_peer_harbrook velmora_bench_ratio
)
