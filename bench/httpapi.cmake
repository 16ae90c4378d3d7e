velmora_add_benchmark(httpapi_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/httpapi_bench.cpp
    LIBRARIES velmora_httpapi velmora_peer_httpapi velmora_bench_ratio
)
