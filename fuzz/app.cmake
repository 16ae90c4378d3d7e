# The device list's reading of browse devices (names and ids from the network's adverts).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
velmora_add_fuzzer(app_device_rows_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_device_rows_fuzzer.cpp
    LIBRARIES velmora_app)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/seeds/app_device_rows_fuzzer/
     DESTINATION ${CMAKE_BINARY_DIR}/corpus/app_device_rows_fuzzer)
