# SPDX-License-Identifier: GPL-3.0-or-later
# Keeps translations/qelta_en.ts in step with the texts in src/.
#
#   cmake [-DLUPDATE=/path/to/lupdate] -P tools/translations.cmake
#       Update: runs lupdate over src/ into translations/qelta_en.ts (texts gone from the
#       sources are dropped, new ones are added without English) and lists every text that
#       still needs its English. Fill those in with Qt Linguist or any editor: replace
#       <translation type="unfinished"></translation> by <translation>English</translation>.
#
#   cmake -DCHECK=ON -DWORK_DIR=<folder> [-DLUPDATE=...] -P tools/translations.cmake
#       Check (a test): runs lupdate over src/ into a copy of qelta_en.ts in WORK_DIR and
#       fails when a text has no English, when qelta_en.ts still holds texts the sources no
#       longer have, when an English text lost a "%1" or the "&" of its access key, or when a
#       text is written in English in the sources (letters and nothing beyond ASCII): the
#       Chinese window shows the sources' texts as they are, so each must be Chinese there.
#       The checked-in file is not touched.
#
# tools/update_translations.sh and the build target "update_translations" run the update.

cmake_minimum_required(VERSION 3.16)
get_filename_component(top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ts_file "${top}/translations/qelta_en.ts")

if(NOT LUPDATE)
    find_program(LUPDATE NAMES lupdate lupdate-qt6 lupdate6
        HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec /usr/local/lib/qt6/bin ENV QTDIR PATH_SUFFIXES bin)
    if(NOT LUPDATE)
        message(FATAL_ERROR "lupdate not found (Debian: apt-get install qt6-l10n-tools); pass -DLUPDATE=<path>")
    endif()
endif()

# Options shared by both modes. No source locations: the file then changes only when texts do,
# which keeps merges of it simple.
set(lupdate_options -locations none -no-ui-lines -source-language zh_CN -target-language en
    -extensions cpp,h "${top}/src")

# Calls back for each message of a .ts file with: context, source, translation, type
# (empty, "unfinished", "vanished" or "obsolete"), all still XML-escaped.
function(read_messages file out_prefix)
    file(READ "${file}" content)
    # CMake lists split at ";" and nest at "[" "]": park those before splitting.
    string(REPLACE ";" "@SEMICOLON@" content "${content}")
    string(REPLACE "[" "@OPEN@" content "${content}")
    string(REPLACE "]" "@CLOSE@" content "${content}")
    string(REPLACE "</message>" "</message>;" chunks "${content}")
    set(context "")
    set(count 0)
    foreach(chunk IN LISTS chunks)
        string(FIND "${chunk}" "<message" at)
        if(at LESS 0)
            continue()
        endif()
        # A context header before the message switches the context.
        string(SUBSTRING "${chunk}" 0 ${at} head)
        if(head MATCHES "<name>([^<]*)</name>")
            set(context "${CMAKE_MATCH_1}")
        endif()
        string(SUBSTRING "${chunk}" ${at} -1 body)
        set(source "")
        set(translation "")
        set(type "")
        if(body MATCHES "<source>([^<]*)</source>")
            set(source "${CMAKE_MATCH_1}")
        endif()
        if(body MATCHES "<translation type=\"([a-z]+)\">([^<]*)</translation>")
            set(type "${CMAKE_MATCH_1}")
            set(translation "${CMAKE_MATCH_2}")
        elseif(body MATCHES "<translation>([^<]*)</translation>")
            set(translation "${CMAKE_MATCH_1}")
        endif()
        set(${out_prefix}_${count}_context "${context}" PARENT_SCOPE)
        set(${out_prefix}_${count}_source "${source}" PARENT_SCOPE)
        set(${out_prefix}_${count}_translation "${translation}" PARENT_SCOPE)
        set(${out_prefix}_${count}_type "${type}" PARENT_SCOPE)
        math(EXPR count "${count} + 1")
    endforeach()
    set(${out_prefix}_count ${count} PARENT_SCOPE)
endfunction()

# The text as a reader wants it: XML entities back, line breaks shown as \n.
function(readable text out)
    string(REPLACE "&quot@SEMICOLON@" "\"" text "${text}")
    string(REPLACE "&apos@SEMICOLON@" "'" text "${text}")
    string(REPLACE "&lt@SEMICOLON@" "<" text "${text}")
    string(REPLACE "&gt@SEMICOLON@" ">" text "${text}")
    string(REPLACE "&amp@SEMICOLON@" "&" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    # Other parked characters stay parked while the text goes into a CMake list.
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Puts back the characters parked for CMake's lists, once a text is no longer in one.
function(unpark text out)
    string(REPLACE "@SEMICOLON@" ";" text "${text}")
    string(REPLACE "@OPEN@" "[" text "${text}")
    string(REPLACE "@CLOSE@" "]" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The sorted list of the %1..%99 place markers in a text.
function(place_markers text out)
    string(REGEX MATCHALL "%[0-9]+" markers "${text}")
    list(SORT markers)
    set(${out} "${markers}" PARENT_SCOPE)
endfunction()

if(CHECK)
    if(NOT WORK_DIR)
        message(FATAL_ERROR "CHECK needs -DWORK_DIR=<folder for the scratch copy>")
    endif()
    file(MAKE_DIRECTORY "${WORK_DIR}")
    set(target "${WORK_DIR}/qelta_en.ts")
    configure_file("${ts_file}" "${target}" COPYONLY)
    # Without -no-obsolete, so that texts the sources lost show up as vanished.
    execute_process(COMMAND "${LUPDATE}" ${lupdate_options} -ts "${target}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lupdate failed (${result}):\n${output}${errors}")
    endif()
    # lupdate reports tr() calls it cannot place ("file:line: Class 'X' lacks Q_OBJECT macro",
    # "tr() cannot be called without context"): their texts would never be translated.
    string(REGEX MATCHALL "[^\n]*:[0-9]+: [^\n]*" warnings "${errors}${output}")

    read_messages("${target}" msg)
    set(untranslated "")
    set(stale "")
    set(broken "")
    set(english "")
    set(indexes "")
    if(msg_count GREATER 0)
        math(EXPR last "${msg_count} - 1")
        foreach(i RANGE 0 ${last})
            list(APPEND indexes ${i})
        endforeach()
    endif()
    foreach(i IN LISTS indexes)
        set(type "${msg_${i}_type}")
        set(source "${msg_${i}_source}")
        set(translation "${msg_${i}_translation}")
        readable("${source}" shown)
        set(where "${msg_${i}_context}: \"${shown}\"")
        # Written in English: Latin letters (place markers aside) and no character beyond ASCII.
        string(REGEX REPLACE "@(SEMICOLON|OPEN|CLOSE)@|%[0-9]+|\\\\n" "" letters "${shown}")
        if(NOT type STREQUAL "vanished" AND NOT type STREQUAL "obsolete"
                AND letters MATCHES "[A-Za-z]" AND NOT letters MATCHES "[^ -~]")
            list(APPEND english "${where}")
        endif()
        if(type STREQUAL "vanished" OR type STREQUAL "obsolete")
            list(APPEND stale "${where}")
        elseif(type STREQUAL "unfinished" OR translation STREQUAL "")
            list(APPEND untranslated "${where}")
        else()
            place_markers("${source}" want)
            place_markers("${translation}" have)
            if(NOT want STREQUAL have)
                list(JOIN want " " want)
                list(APPEND broken "${where}: the English must keep ${want}")
            endif()
            # An access key ("&P"; "&&" is a plain "&") in the source needs one in the English.
            string(REPLACE "&amp@SEMICOLON@&amp@SEMICOLON@" "" source_keys "${source}")
            string(REPLACE "&amp@SEMICOLON@&amp@SEMICOLON@" "" translation_keys "${translation}")
            if(source_keys MATCHES "&amp@SEMICOLON@" AND NOT translation_keys MATCHES "&amp@SEMICOLON@")
                list(APPEND broken "${where}: the English needs an access key (&)")
            endif()
        endif()
    endforeach()

    set(report "")
    foreach(kind untranslated stale broken english warnings)
        if(NOT "${${kind}}" STREQUAL "")
            list(JOIN ${kind} "\n  " lines)
            if(kind STREQUAL "untranslated")
                string(APPEND report "Texts without English:\n  ${lines}\n")
            elseif(kind STREQUAL "stale")
                string(APPEND report "Texts in qelta_en.ts that the sources no longer have:\n  ${lines}\n")
            elseif(kind STREQUAL "broken")
                string(APPEND report "English texts that do not fit their source:\n  ${lines}\n")
            elseif(kind STREQUAL "english")
                string(APPEND report "Texts written in English in the sources (write them in Chinese, with "
                    "their English in qelta_en.ts):\n  ${lines}\n")
            else()
                string(APPEND report "lupdate could not read every text:\n  ${lines}\n")
            endif()
        endif()
    endforeach()
    if(NOT report STREQUAL "")
        unpark("${report}" report)
        message(FATAL_ERROR "${report}Run tools/update_translations.sh, then give each text its English in "
            "translations/qelta_en.ts.")
    endif()
    message(STATUS "translations: all ${msg_count} texts have English")
    return()
endif()

execute_process(COMMAND "${LUPDATE}" ${lupdate_options} -no-obsolete -ts "${ts_file}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result})")
endif()
read_messages("${ts_file}" msg)
set(untranslated "")
set(indexes "")
if(msg_count GREATER 0)
    math(EXPR last "${msg_count} - 1")
    foreach(i RANGE 0 ${last})
        list(APPEND indexes ${i})
    endforeach()
endif()
foreach(i IN LISTS indexes)
    if(msg_${i}_type STREQUAL "unfinished" OR msg_${i}_translation STREQUAL "")
        readable("${msg_${i}_source}" shown)
        list(APPEND untranslated "${msg_${i}_context}: \"${shown}\"")
    endif()
endforeach()
list(LENGTH untranslated missing)
if(missing EQUAL 0)
    message(STATUS "translations/qelta_en.ts is up to date; every text has English")
else()
    list(JOIN untranslated "\n  " lines)
    unpark("${lines}" lines)
    message(STATUS "translations/qelta_en.ts is up to date; ${missing} text(s) still need English:\n  ${lines}")
endif()
