# The reader of the configuration manager's dgcp2 datagrams and records.
velmora_add_fuzzer(dante_dgcp2_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dgcp2_reader_fuzzer.cpp
    LIBRARIES velmora_dante_cmm)
