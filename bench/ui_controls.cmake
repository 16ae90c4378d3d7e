find_package(Qt6 REQUIRED COMPONENTS Widgets)

velmora_add_benchmark(ui_controls_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui_controls_bench.cpp
    LIBRARIES velmora_ui_controls velmora_bench_ratio
)
