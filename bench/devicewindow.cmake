find_package(Qt6 REQUIRED COMPONENTS Widgets)

velmora_add_benchmark(devicewindow_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/devicewindow_bench.cpp
    LIBRARIES velmora_res velmora_ui_devicebase velmora_peer_harbrook velmora_bench_ratio
)
# The stand-in ConMon service has a member named emit.
target_compile_definitions(devicewindow_bench PRIVATE QT_NO_KEYWORDS)
