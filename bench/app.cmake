find_package(Qt6 REQUIRED COMPONENTS Widgets)

velmora_add_benchmark(app_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_bench.cpp
    LIBRARIES velmora_app velmora_bench_ratio
)
