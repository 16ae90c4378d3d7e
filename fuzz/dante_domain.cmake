# The Domain Manager channel: frames, JSON messages and the packed domain list; the unicast
# DNS replies of the Domain Manager discovery.
# Seeds: fuzz/seeds/<fuzzer>/.
foreach(fuzzer ddm_frame_reader_fuzzer ddm_message_fuzzer ddm_domain_list_packet_fuzzer
               nslookup_reply_fuzzer)
    velmora_add_fuzzer(${fuzzer}
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${fuzzer}.cpp
        LIBRARIES velmora_dante_domain)
endforeach()
# The HTTPS identify and login replies, read apart from the transfers.
velmora_add_fuzzer(dapi_auth_reply_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dapi_auth_reply_fuzzer.cpp
    LIBRARIES velmora_dante_domain)
# The Domain Manager's answers to the device and SDP lookups of a managed domain's browse.
velmora_add_fuzzer(ddm_lookup_answer_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ddm_lookup_answer_fuzzer.cpp
    LIBRARIES velmora_dante_root)
