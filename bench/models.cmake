velmora_add_benchmark(models_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/models_bench.cpp
    LIBRARIES velmora_models
)
