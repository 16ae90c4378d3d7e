velmora_add_benchmark(comm_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_bench.cpp
    LIBRARIES velmora_comm velmora_peer_harbrook velmora_bench_ratio
)
velmora_add_benchmark(comm_codec_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_codec_bench.cpp
    LIBRARIES velmora_comm_protocol velmora_bench_ratio
)
