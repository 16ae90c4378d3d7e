# The SAP header reader of the browse. Seeds: fuzz/seeds/<target>/.
velmora_add_fuzzer(sap_header_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sap_header_fuzzer.cpp
    LIBRARIES velmora_dante_browse)
# The session description parser (SAP announcements and Domain Manager SDP lookups).
velmora_add_fuzzer(sdp_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sdp_fuzzer.cpp
    LIBRARIES velmora_dante_browse)
