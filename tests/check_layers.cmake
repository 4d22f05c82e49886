# SPDX-License-Identifier: GPL-3.0-or-later
# The layers only look down: nothing in the logic folders or the foundation
# includes the window's headers or Qt Widgets, and the foundation includes
# nothing of the logic; production builds on fuses, operations and settings,
# which never include it. Run as: cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake
set(_failures "")
foreach(folder base fuses operations settings production)
    file(GLOB_RECURSE _files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
    foreach(file IN LISTS _files)
        file(STRINGS "${file}" _includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS _includes)
            if(line MATCHES "\"app/" OR line MATCHES "<Qt?Widgets" OR line MATCHES "<QWidget" OR line MATCHES "<QApplication")
                list(APPEND _failures "${file}: ${line}")
            endif()
            if(folder STREQUAL "base" AND line MATCHES "\"(fuses|operations|settings|production)/")
                list(APPEND _failures "${file}: ${line}")
            endif()
            # Production runs on top of the single-chip rules, never the other way.
            if(NOT folder STREQUAL "production" AND line MATCHES "\"production/")
                list(APPEND _failures "${file}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(_failures)
    list(JOIN _failures "\n" _text)
    message(FATAL_ERROR "Includes that reach up a layer:\n${_text}")
endif()
message(STATUS "layers: every include looks down")
