velmora_add_benchmark(dante_domain_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_domain_bench.cpp
    LIBRARIES velmora_dante_domain velmora_peer_ddm velmora_peer_tls velmora_bench_ratio
)
