# The vendor-message decoder: arbitrary received packets and Audinate reply bodies decoded into
# real model devices.
velmora_add_fuzzer(comm_decoder_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/comm_decoder_fuzzer.cpp
    LIBRARIES velmora_comm_protocol)
