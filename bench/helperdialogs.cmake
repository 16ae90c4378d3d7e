velmora_add_benchmark(helperdialogs_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/helperdialogs_bench.cpp
    LIBRARIES velmora_ui_helperdialogs velmora_peer_harbrook
)
# The stand-in ConMon service has a member named emit.
target_compile_definitions(helperdialogs_bench PRIVATE QT_NO_KEYWORDS)
