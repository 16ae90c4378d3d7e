velmora_add_benchmark(comm_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_bench.cpp
    LIBRARIES velmora_comm velmora_peer_harbrook
)
