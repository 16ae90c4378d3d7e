# Header layering. Every library exports the repository root as its include folder, so the
# compiler lets any file include any header; this check holds the include lines to the link
# layering instead:
# - a file may include a library's header only when its own target links that library
#   (directly or through the public links of what it links);
# - a header named *_internal.h may be included only from its own folder, from the tests of
#   that folder (tests/<folder>/) and from the benchmarks and fuzz targets.
# A library owns the headers of its folder; in a folder with several libraries a header
# belongs to the library that compiles the .cpp of the same name, else to the folder's first
# library. Headers that no library owns (test helpers) are followed into with the includer's
# target.
#
# velmora_add_layering_check() writes the targets, their sources and link closures into the
# build tree and adds the CTest test `layering_check`, which runs this file in script mode
# (cmake -DMAP=<map> -P VelmoraLayering.cmake) over the include lines as they are now.

if(NOT CMAKE_SCRIPT_MODE_FILE)
    # The targets of a directory and of every directory below it.
    function(_velmora_targets_below dir out)
        get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        foreach(sub IN LISTS subdirs)
            _velmora_targets_below("${sub}" more)
            list(APPEND found ${more})
        endforeach()
        set(${out} ${found} PARENT_SCOPE)
    endfunction()

    # What a target links: its own links and, through each of them, their public links.
    function(_velmora_link_closure target out)
        get_target_property(queue ${target} LINK_LIBRARIES)
        set(seen "")
        while(queue)
            list(POP_FRONT queue lib)
            if(NOT TARGET "${lib}" OR lib IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${lib})
            get_target_property(public ${lib} INTERFACE_LINK_LIBRARIES)
            if(public)
                list(APPEND queue ${public})
            endif()
        endwhile()
        set(${out} ${seen} PARENT_SCOPE)
    endfunction()

    function(velmora_add_layering_check)
        _velmora_targets_below("${PROJECT_SOURCE_DIR}" targets)
        set(map "${PROJECT_BINARY_DIR}/layering_map.cmake")
        set(text "set(ROOT \"${PROJECT_SOURCE_DIR}\")\n")
        set(checked "")
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
                continue()
            endif()
            get_target_property(dir ${target} SOURCE_DIR)
            get_target_property(sources ${target} SOURCES)
            set(files "")
            foreach(source IN LISTS sources)
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE)
                list(APPEND files "${source}")
            endforeach()
            _velmora_link_closure(${target} closure)
            list(APPEND checked ${target})
            string(APPEND text "set(T_${target}_TYPE ${type})\n"
                               "set(T_${target}_DIR \"${dir}\")\n"
                               "set(T_${target}_SOURCES \"${files}\")\n"
                               "set(T_${target}_LINKS \"${closure}\")\n")
        endforeach()
        string(APPEND text "set(TARGETS \"${checked}\")\n")
        file(WRITE "${map}" "${text}")
        add_test(NAME layering_check
                 COMMAND ${CMAKE_COMMAND} -DMAP=${map} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    endfunction()
    return()
endif()

# Script mode: the check itself.
cmake_minimum_required(VERSION 3.25)
include("${MAP}")

# Header ownership: rel path -> library.
foreach(target IN LISTS TARGETS)
    if(NOT T_${target}_TYPE STREQUAL "STATIC_LIBRARY")
        continue()
    endif()
    file(GLOB headers RELATIVE "${ROOT}" "${T_${target}_DIR}/*.h")
    foreach(header IN LISTS headers)
        string(REGEX REPLACE "\\.h$" ".cpp" twin "${ROOT}/${header}")
        if(twin IN_LIST T_${target}_SOURCES OR NOT DEFINED "OWNER_${header}")
            set("OWNER_${header}" ${target})
        endif()
    endforeach()
endforeach()

# Checks one file's include lines for a target; follows into headers that no library owns.
function(check_file target file)
    get_property(done GLOBAL PROPERTY "DONE_${target}_${file}")
    if(done)
        return()
    endif()
    set_property(GLOBAL PROPERTY "DONE_${target}_${file}" TRUE)
    if(NOT EXISTS "${file}")
        return()
    endif()
    file(RELATIVE_PATH from "${ROOT}" "${file}")
    get_filename_component(from_dir "${from}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        if(NOT EXISTS "${ROOT}/${header}")
            continue()
        endif()
        get_filename_component(header_dir "${header}" DIRECTORY)
        if(header MATCHES "_internal\\.h$" AND NOT from_dir STREQUAL header_dir AND
           NOT from MATCHES "^(tests/${header_dir}/|bench/|fuzz/)")
            set_property(GLOBAL APPEND PROPERTY FAULTS
                         "${from}: includes ${header}, internal to ${header_dir}/")
        endif()
        set(owner "${OWNER_${header}}")
        if(owner)
            if(NOT owner STREQUAL target AND NOT owner IN_LIST T_${target}_LINKS)
                set_property(GLOBAL APPEND PROPERTY FAULTS
                             "${from}: includes ${header} of ${owner}, which ${target} does not link")
            endif()
        else()
            check_file(${target} "${ROOT}/${header}")
        endif()
    endforeach()
endfunction()

foreach(target IN LISTS TARGETS)
    set(files ${T_${target}_SOURCES})
    if(T_${target}_TYPE STREQUAL "STATIC_LIBRARY")
        file(GLOB headers "${T_${target}_DIR}/*.h")
        foreach(header IN LISTS headers)
            file(RELATIVE_PATH rel "${ROOT}" "${header}")
            if(OWNER_${rel} STREQUAL target)
                list(APPEND files "${header}")
            endif()
        endforeach()
    endif()
    foreach(file IN LISTS files)
        if(file MATCHES "\\.(h|cpp|c)$")
            check_file(${target} "${file}")
        endif()
    endforeach()
endforeach()

get_property(faults GLOBAL PROPERTY FAULTS)
list(REMOVE_DUPLICATES faults)
list(LENGTH faults count)
if(count GREATER 0)
    list(JOIN faults "\n" text)
    message(NOTICE "${text}")
    message(FATAL_ERROR "layering: ${count} include(s) break the layering")
endif()
