# Included by ctest for one test executable (see GTestSuites.cmake): lists its suites when the
# list is missing or older than the executable, then declares one test per suite.
if(NOT EXISTS "${FENNERWHISK_SUITES_EXE}")
    add_test("${FENNERWHISK_SUITES_PREFIX}NOT_BUILT" "${FENNERWHISK_SUITES_EXE}")
    return()
endif()

if(NOT EXISTS "${FENNERWHISK_SUITES_OUT}" OR "${FENNERWHISK_SUITES_EXE}" IS_NEWER_THAN "${FENNERWHISK_SUITES_OUT}")
    execute_process(COMMAND "${FENNERWHISK_SUITES_EXE}" --gtest_list_tests
        OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${FENNERWHISK_SUITES_EXE} --gtest_list_tests failed (${result}):\n${listing}")
    endif()
    set(declarations "")
    # The listing shows each case's parameter, which may hold ";", "[" or "]": as list syntax they
    # would split a line or, unbalanced, join every later line into one element, hiding the
    # suites listed after it. Suite names hold none of them.
    string(REPLACE ";" "_" listing "${listing}")
    string(REPLACE "[" "_" listing "${listing}")
    string(REPLACE "]" "_" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        # Suite lines start at the margin and end their name with "."; test lines are indented.
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            set(suite "${CMAKE_MATCH_1}")
            set(name "${FENNERWHISK_SUITES_PREFIX}${suite}")
            set(labels "${FENNERWHISK_SUITES_LABELS}")
            # Timing suites run alone, so a busy neighbour cannot push them past their deadlines.
            set(serial "")
            if(suite MATCHES "Slow$")
                list(APPEND labels slow)
                set(serial " RUN_SERIAL TRUE")
            endif()
            string(APPEND declarations
                "add_test([==[${name}]==] [==[${FENNERWHISK_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
                "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${FENNERWHISK_SUITES_TIMEOUT}${serial}")
            if(labels)
                string(REPLACE ";" "\\;" labels "${labels}")
                string(APPEND declarations " LABELS [==[${labels}]==]")
            endif()
            string(APPEND declarations ")\n")
        endif()
    endforeach()
    file(WRITE "${FENNERWHISK_SUITES_OUT}" "${declarations}")
endif()
include("${FENNERWHISK_SUITES_OUT}")
