velmora_add_benchmark(dnssd_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dnssd_bench.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/mdns_silent_hosts_bench.cpp
    LIBRARIES velmora_dnssd velmora_peer_mdns velmora_bench_ratio
)
