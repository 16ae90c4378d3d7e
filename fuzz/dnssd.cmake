# The DNS-SD layer's message reader (names, compression pointers, every record type) feeding
# the querier's cache, and the TXT record parsers of the Dante adverts. Seeds: fuzz/seeds/<target>/.
velmora_add_fuzzer(dnssd_message_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dnssd_message_fuzzer.cpp
    LIBRARIES velmora_dnssd)
velmora_add_fuzzer(dnssd_txt_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dnssd_txt_fuzzer.cpp
    LIBRARIES velmora_dante_dnssd)
