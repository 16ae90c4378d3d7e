# The ConMon client's handling of what it receives: datagrams of the ConMon service, of its
# channel sockets and DDP messages of the Domain Manager.
velmora_add_fuzzer(dante_conmon_client_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_conmon_client_fuzzer.cpp
    LIBRARIES velmora_dante_conmon)
