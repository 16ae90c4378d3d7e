velmora_add_benchmark(dante_conmon_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_conmon_bench.cpp
    LIBRARIES velmora_dante_conmon velmora_peer_conmon velmora_bench_ratio
)
