# Header layering. Every library exports the repository root as its include folder, so the
# compiler lets any file include any header; this check holds the include lines to the link
# layering instead:
# - a file may include a library's header only when its own target links that library
#   (directly or through the public links of what it links);
# - a header named *_internal.h may be included only from its own folder, from the tests of
#   that folder (tests/<folder>/) and from the benchmarks and fuzz targets.
# A library owns the headers of its folder and of the folders below it that hold its sources;
# where a folder outside the source folders (bench/) holds several libraries, a header belongs
# to the library that compiles the .cpp of the same name, else to the first. Headers that no
# library owns (test helpers) are followed into with the includer's target.
#
# The same test holds the folders to the build: each library of the source folders
# (VELMORA_SOURCE_FOLDERS in the root CMakeLists.txt) has a folder of its own, a library links
# only libraries of folders named before its own (so no two folders depend on each other), and
# the README's layout table has one row per source folder, in the same order.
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
        string(APPEND text "set(TARGETS \"${checked}\")\n"
                           "set(FOLDERS \"${VELMORA_SOURCE_FOLDERS}\")\n")
        file(WRITE "${map}" "${text}")
        add_test(NAME layering_check
                 COMMAND ${CMAKE_COMMAND} -DMAP=${map} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    endfunction()
    return()
endif()

# Script mode: the check itself.
cmake_minimum_required(VERSION 3.25)
include("${MAP}")

# The folders whose headers a library owns: its own and those below it that hold its sources.
function(owned_folders target out)
    set(dirs "${T_${target}_DIR}")
    foreach(source IN LISTS T_${target}_SOURCES)
        get_filename_component(dir "${source}" DIRECTORY)
        cmake_path(IS_PREFIX T_${target}_DIR "${dir}" below)
        if(below)
            list(APPEND dirs "${dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# Header ownership: rel path -> library.
foreach(target IN LISTS TARGETS)
    if(NOT T_${target}_TYPE STREQUAL "STATIC_LIBRARY")
        continue()
    endif()
    owned_folders(${target} dirs)
    list(TRANSFORM dirs APPEND "/*.h")
    file(GLOB headers RELATIVE "${ROOT}" ${dirs})
    foreach(header IN LISTS headers)
        string(REGEX REPLACE "\\.h$" ".cpp" twin "${ROOT}/${header}")
        if(twin IN_LIST T_${target}_SOURCES OR NOT DEFINED "OWNER_${header}")
            set("OWNER_${header}" ${target})
        endif()
    endforeach()
    set(T_${target}_OWNED_GLOBS ${dirs})
endforeach()

# The source folder of each library (the longest one its folder lies in), and the position of
# that folder in the order of VELMORA_SOURCE_FOLDERS.
set(index 0)
foreach(folder IN LISTS FOLDERS)
    set(FOLDER_INDEX_${folder} ${index})
    math(EXPR index "${index} + 1")
endforeach()
set(LIBRARIES "")
foreach(target IN LISTS TARGETS)
    if(NOT T_${target}_TYPE STREQUAL "STATIC_LIBRARY")
        continue()
    endif()
    file(RELATIVE_PATH dir "${ROOT}" "${T_${target}_DIR}")
    set(best "")
    foreach(folder IN LISTS FOLDERS)
        string(LENGTH "${folder}" length)
        string(LENGTH "${best}" best_length)
        if((dir STREQUAL folder OR dir MATCHES "^${folder}/") AND length GREATER best_length)
            set(best "${folder}")
        endif()
    endforeach()
    if(best)
        set(FOLDER_OF_${target} "${best}")
        list(APPEND LIBRARIES ${target})
        if(DEFINED LIBRARY_IN_${dir})
            set_property(GLOBAL APPEND PROPERTY FAULTS
                         "${dir}/ holds two libraries, ${LIBRARY_IN_${dir}} and ${target}")
        endif()
        set(LIBRARY_IN_${dir} ${target})
    endif()
endforeach()

# A library links only libraries of its own source folder or of folders named before it.
foreach(target IN LISTS LIBRARIES)
    set(folder "${FOLDER_OF_${target}}")
    foreach(link IN LISTS T_${target}_LINKS)
        set(link_folder "${FOLDER_OF_${link}}")
        if(link_folder AND FOLDER_INDEX_${link_folder} GREATER FOLDER_INDEX_${folder})
            set_property(GLOBAL APPEND PROPERTY FAULTS
                         "${target} (${folder}/) links ${link} of ${link_folder}/, which VELMORA_SOURCE_FOLDERS names later")
        endif()
    endforeach()
endforeach()

# The README's layout table: one row per source folder, in the order of VELMORA_SOURCE_FOLDERS.
file(STRINGS "${ROOT}/README.md" rows REGEX "^\\| `[^`]+/` \\|")
set(listed "")
foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\\| `([^`]+)/` \\|.*" "\\1" folder "${row}")
    if(folder IN_LIST FOLDERS)
        list(APPEND listed "${folder}")
    endif()
endforeach()
if(NOT listed STREQUAL FOLDERS)
    list(JOIN FOLDERS ", " expected)
    list(JOIN listed ", " found)
    set_property(GLOBAL APPEND PROPERTY FAULTS
                 "README.md: the layout table's rows name the source folders ${found}; VELMORA_SOURCE_FOLDERS names ${expected}")
endif()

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
        file(GLOB headers RELATIVE "${ROOT}" ${T_${target}_OWNED_GLOBS})
        foreach(header IN LISTS headers)
            if(OWNER_${header} STREQUAL target)
                list(APPEND files "${ROOT}/${header}")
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
    message(FATAL_ERROR "layering: ${count} fault(s) in the include lines or the folders")
endif()
