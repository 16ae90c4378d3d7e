# The Dante runtime's own formatter, fed with arbitrary formats and arguments.
velmora_add_fuzzer(dante_runtime_formatter_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dante_runtime_formatter_fuzzer.cpp
    LIBRARIES velmora_dante_runtime)
# The DDP demultiplexer: routing of arbitrary messages of the Domain Manager to components,
# record by record, with a reply to every request record.
velmora_add_fuzzer(dante_ddp_demux_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ddp_demux_fuzzer.cpp
    LIBRARIES velmora_dante_runtime)
# The interface list's readers of /etc/resolv.conf, /proc/net/route and /sys/class/net.
velmora_add_fuzzer(dante_interface_text_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/interface_text_fuzzer.cpp
    LIBRARIES velmora_dante_runtime)
