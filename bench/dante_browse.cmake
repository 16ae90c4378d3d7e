# The ad-hoc browse on an event loop of its own, for the discovery benchmarks.
add_library(velmora_bench_dante_browse STATIC ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_loop.cpp)
target_link_libraries(velmora_bench_dante_browse PUBLIC velmora_dante_browse velmora_dante_runtime
    velmora_peer_mdns)

velmora_add_benchmark(dante_browse_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_bench.cpp
    LIBRARIES velmora_dante_browse velmora_bench_ratio
)
velmora_add_benchmark(dante_browse_discovery_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_discovery_bench.cpp
    LIBRARIES velmora_bench_dante_browse velmora_bench_ratio
)
velmora_add_benchmark(dante_browse_flood_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_flood_bench.cpp
    LIBRARIES velmora_bench_dante_browse velmora_bench_ratio
)
velmora_add_benchmark(dante_browse_silent_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_browse_silent_bench.cpp
    LIBRARIES velmora_bench_dante_browse velmora_bench_ratio
)
