# The Domain Manager channel: frames, JSON messages and the packed domain list; the unicast
# DNS replies of the Domain Manager discovery.
# Seeds: fuzz/seeds/<fuzzer>/.
foreach(fuzzer ddm_frame_reader_fuzzer ddm_message_fuzzer ddm_domain_list_packet_fuzzer
               nslookup_reply_fuzzer)
    velmora_add_fuzzer(${fuzzer}
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${fuzzer}.cpp
        LIBRARIES velmora_dante_domain)
endforeach()
