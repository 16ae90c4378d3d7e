# The readers of the vendor message protocol: packet checks, settings payloads, the block
# sequence and the fixed message bodies, fed with arbitrary received bytes.
velmora_add_fuzzer(comm_packet_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_packet_reader_fuzzer.cpp
    LIBRARIES velmora_comm_protocol)
# The ConMon link's receive path end to end: device messages delivered by the stand-in ConMon
# service through the link's ConMon client to its checks, reply matching and callbacks.
velmora_add_fuzzer(comm_conmon_link_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/conmon_link_fuzzer.cpp
    LIBRARIES velmora_comm velmora_peer_harbrook)
