# Registers a test program's tests with CTest one suite at a time: each suite runs in one process
# of its own. Starting a test program (the toolkit, the display connection, the product library
# and, under the sanitizers, their runtimes) costs more than most single tests, so a process per
# test spent most of a run starting programs. The suites are listed after each link, as
# gtest_discover_tests lists tests.
#
#   orbitone_add_test_suites(<target> LABEL <label> [WINDOWS] [TIMED <suite>...] [LONG <suite>...])
#
# WINDOWS marks a program whose tests open windows: each of its suites takes a display of its own
# from CTest's "displays" resource (see test.sh), so window suites run side by side without sharing
# a pointer, focus or popup menus. Run such tests with CTest's --resource-spec-file naming the
# displays, as test.sh does; without it CTest does not share them out.
#
# TIMED names suites that time the display's real input. They spend most of their time waiting for
# it, so they run first, beside only a few other suites: every suite takes one slot of CTest's
# "load" resource and a timed one takes TIMED_SUITE_LOAD; test.sh offers that many slots plus the
# few others.
#
# LONG names suites that take far longer than the others (hosts launched one after another): each
# of their tests runs in a process of its own, and CTest starts them first, so no such suite ends a
# pass alone while the cores stand idle.

set(ORBITONE_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(TIMED_SUITE_LOAD 64)

function(orbitone_add_test_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWS" "LABEL" "TIMED;LONG")
    string(REPLACE ";" "," timed "${arg_TIMED}")
    string(REPLACE ";" "," long "${arg_LONG}")
    set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D OUTPUT=${listing} -D RESULTS=${CMAKE_BINARY_DIR}/test-results
                -D LABEL=${arg_LABEL} -D WINDOWS=${arg_WINDOWS} -D TIMED=${timed} -D LONG=${long} -P ${ORBITONE_TEST_SUITES_SCRIPT}
        BYPRODUCTS ${listing}
        VERBATIM)
    # A changed listing script lists the suites again.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ORBITONE_TEST_SUITES_SCRIPT})
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    file(WRITE ${include_file}
        "if(EXISTS \"${listing}\")\n"
        "  include(\"${listing}\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Script mode: list the program's suites and write one CTest test per suite (per test of a LONG one).
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED PROGRAM)
    # Appends to content the CTest test NAME, which runs the tests FILTER selects.
    macro(orbitone_register_test name filter)
        # Each test's results go into a file of their own, where test.sh counts the tests that
        # passed and those that were skipped.
        string(REPLACE "/" "_" result_file "${name}")
        string(APPEND content
            "add_test([=[${name}]=] \"${PROGRAM}\" [=[--gtest_filter=${filter}]=] --gtest_brief=1"
            " [=[--gtest_output=json:${RESULTS}/${result_file}.json]=])\n"
            "set_tests_properties([=[${name}]=] PROPERTIES LABELS ${LABEL}")
        set(load 1)
        list(FIND timed "${suite}" at)
        if(at GREATER -1)
            set(load ${TIMED_SUITE_LOAD})
            string(APPEND content " COST 1000000")
        endif()
        list(FIND long "${suite}" at)
        if(at GREATER -1)
            string(APPEND content " COST 1000")
        endif()
        if(WINDOWS)
            string(APPEND content " RESOURCE_GROUPS displays:1,load:${load} ENVIRONMENT ORBITONE_PARK_POINTER=1")
        else()
            string(APPEND content " RESOURCE_GROUPS load:${load}")
        endif()
        string(APPEND content ")\n")
    endmacro()

    execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                    OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
        file(REMOVE ${OUTPUT})
        message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${errors}")
    endif()
    string(REPLACE "\n" ";" lines "${listed}")
    string(REPLACE "," ";" timed "${TIMED}")
    string(REPLACE "," ";" long "${LONG}")
    set(content "")
    set(long_suite "")
    foreach(line IN LISTS lines)
        # Suites start a line ("Suite." or "Suite/Instance."); their tests are indented below.
        if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
            set(suite ${CMAKE_MATCH_1})
            list(FIND long "${suite}" at)
            if(at GREATER -1)
                # Registered test by test, below.
                set(long_suite ${suite})
            else()
                set(long_suite "")
                orbitone_register_test("${LABEL}.${suite}" "${suite}.*")
            endif()
        elseif(NOT long_suite STREQUAL "" AND line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)")
            orbitone_register_test("${LABEL}.${long_suite}.${CMAKE_MATCH_1}" "${long_suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    file(WRITE ${OUTPUT} "${content}")
endif()
