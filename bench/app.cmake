find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The INI store of the benchmarks that run the program's windows, in a data folder of their own.
add_library(velmora_bench_ini STATIC ${CMAKE_CURRENT_SOURCE_DIR}/bench_ini.cpp)
target_link_libraries(velmora_bench_ini PUBLIC velmora_app velmora_bench_folder)

velmora_add_benchmark(app_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_bench.cpp
    LIBRARIES velmora_bench_ini velmora_bench_ratio
)

# The name and the end of the programs the benchmarks start (probes), which leave no socket behind.
add_library(velmora_bench_probe STATIC ${CMAKE_CURRENT_SOURCE_DIR}/probe_instance.cpp)
target_link_libraries(velmora_bench_probe PUBLIC velmora_ui_framework)

# The programs the start-up benchmark starts.
add_executable(app_startup_velmora ${CMAKE_CURRENT_SOURCE_DIR}/app_startup_velmora.cpp)
target_link_libraries(app_startup_velmora PRIVATE velmora_app velmora_bench_probe)
add_executable(app_startup_bare_dialog ${CMAKE_CURRENT_SOURCE_DIR}/app_startup_bare_dialog.cpp)
target_link_libraries(app_startup_bare_dialog PRIVATE Qt6::Widgets)
add_executable(app_startup_dapi_new ${CMAKE_CURRENT_SOURCE_DIR}/app_startup_dapi_new.cpp)
target_link_libraries(app_startup_dapi_new PRIVATE velmora_dante_root velmora_bench_ratio)

velmora_add_benchmark(app_startup_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_startup_bench.cpp
    LIBRARIES velmora_bench_ratio
)
target_compile_definitions(app_startup_bench PRIVATE
    VELMORA_STARTUP_PROGRAM="$<TARGET_FILE:app_startup_velmora>"
    VELMORA_STARTUP_FLOOR="$<TARGET_FILE:app_startup_bare_dialog>"
    VELMORA_DAPI_NEW_PROGRAM="$<TARGET_FILE:app_startup_dapi_new>")
add_dependencies(app_startup_bench app_startup_velmora app_startup_bare_dialog
                 app_startup_dapi_new)

# The program the exit benchmark starts and ends as a whole process.
add_executable(app_exit_velmora ${CMAKE_CURRENT_SOURCE_DIR}/app_exit_velmora.cpp)
target_link_libraries(app_exit_velmora PRIVATE velmora_app velmora_bench_probe velmora_bench_ratio)

velmora_add_benchmark(app_exit_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_exit_bench.cpp
    LIBRARIES velmora_bench_ini velmora_peer_conmon velmora_peer_harbrook velmora_bench_ratio
)
# The stand-in ConMon service has a member named emit.
target_compile_definitions(app_exit_bench PRIVATE QT_NO_KEYWORDS
    VELMORA_EXIT_PROBE="$<TARGET_FILE:app_exit_velmora>")
add_dependencies(app_exit_bench app_exit_velmora)

velmora_add_benchmark(app_window_pause_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_window_pause_bench.cpp
    LIBRARIES velmora_bench_ini velmora_peer_conmon velmora_bench_ratio
)
# The stand-in ConMon service has a member named emit.
target_compile_definitions(app_window_pause_bench PRIVATE QT_NO_KEYWORDS)
