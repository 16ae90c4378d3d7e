# The reader of the configuration manager's dgcp2 datagrams and records.
velmora_add_fuzzer(dante_dgcp2_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dgcp2_reader_fuzzer.cpp
    LIBRARIES velmora_dante_cmm)
# The configuration-manager client over loopback: dgcp2 checks and dispatch, and the client's
# handling of the manager's responses and events.
velmora_add_fuzzer(dante_cmm_client_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cmm_client_fuzzer.cpp
    LIBRARIES velmora_dante_cmm)
