# The settings value-text parsers: parseText of every list of every catalogue model, the
# attenuation text and the typed firmware version.
velmora_add_fuzzer(settings_value_text_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/settings_value_text_fuzzer.cpp
    LIBRARIES velmora_comm_protocol velmora_models)
