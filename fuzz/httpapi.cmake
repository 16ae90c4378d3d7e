# The readers of what an HTTP-API device sends: its JSON replies (value, write result,
# interfaces) and the TXT record of its advert.
velmora_add_fuzzer(httpapi_json_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/httpapi_json_fuzzer.cpp
    LIBRARIES velmora_httpapi)
