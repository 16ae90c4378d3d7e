velmora_add_benchmark(dante_browse_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_bench.cpp
    LIBRARIES velmora_dante_browse velmora_bench_ratio
)
velmora_add_benchmark(dante_browse_discovery_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_discovery_bench.cpp
    LIBRARIES velmora_dante_browse velmora_peer_mdns velmora_bench_ratio
)
velmora_add_benchmark(dante_browse_flood_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_flood_bench.cpp
    LIBRARIES velmora_dante_browse velmora_peer_mdns velmora_bench_ratio
)
