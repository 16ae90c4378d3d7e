find_package(Qt6 REQUIRED COMPONENTS Widgets)

velmora_add_benchmark(venue_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/venue_bench.cpp
    LIBRARIES velmora_ui_venue velmora_bench_ratio
)
