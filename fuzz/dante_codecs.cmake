# The readers of the Dante runtime's wire formats: DDP messages, ConMon messages and the
# local ConMon IPC datagrams.
velmora_add_fuzzer(dante_ddp_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ddp_reader_fuzzer.cpp
    LIBRARIES velmora_dante_runtime)
velmora_add_fuzzer(dante_conmon_message_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/conmon_message_fuzzer.cpp
    LIBRARIES velmora_dante_conmon)
velmora_add_fuzzer(dante_conmon_ipc_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/conmon_ipc_fuzzer.cpp
    LIBRARIES velmora_dante_conmon)
