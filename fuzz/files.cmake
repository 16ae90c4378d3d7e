# The readers of the program's own files, fed with arbitrary file contents: the device
# configuration file (read into a real model device), the INI store, "VenueViews.xml" and
# "Factory.xml".
# Their seeds are copied into the corpus folders that scripts/fuzz.sh runs them on.
velmora_add_fuzzer(files_config_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_config_reader_fuzzer.cpp
    LIBRARIES velmora_files velmora_models)
velmora_add_fuzzer(files_ini_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_ini_reader_fuzzer.cpp
    LIBRARIES velmora_files)
velmora_add_fuzzer(files_venue_view_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_venue_view_reader_fuzzer.cpp
    LIBRARIES velmora_files velmora_bench_folder)
velmora_add_fuzzer(files_factory_reader_fuzzer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/files_factory_reader_fuzzer.cpp
    LIBRARIES velmora_files velmora_bench_folder)
foreach(fuzzer IN ITEMS files_config_reader_fuzzer files_ini_reader_fuzzer
                        files_venue_view_reader_fuzzer files_factory_reader_fuzzer)
    file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${fuzzer}/
         DESTINATION ${CMAKE_BINARY_DIR}/corpus/${fuzzer})
endforeach()
