# The readers of the vendor message protocol: packet checks, settings payloads, the block
# sequence and the fixed message bodies, fed with arbitrary received bytes.
velmora_add_fuzzer(comm_packet_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_packet_reader_fuzzer.cpp
    LIBRARIES velmora_comm_protocol)
