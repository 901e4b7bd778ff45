# fennerwhisk_test_suites(<target> <prefix>): one ctest test per GoogleTest suite of <target>,
# named "<prefix><suite>" and run as `<target> --gtest_filter=<suite>.*`. A process per suite
# rather than per test case: starting the program's Qt and test scaffolding costs more than most
# tests do. Suites whose names end in "Slow" carry the label "slow" and run alone.
#
# The suites are listed when ctest runs (the executable's own `--gtest_list_tests`), again only
# after the executable was rebuilt, the way gtest_discover_tests' PRE_TEST mode does it.
set(FENNERWHISK_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)

function(fennerwhisk_test_suites target prefix)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LABELS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(FENNERWHISK_SUITES_EXE \"$<TARGET_FILE:${target}>\")
set(FENNERWHISK_SUITES_OUT \"${list_file}\")
set(FENNERWHISK_SUITES_PREFIX \"${prefix}\")
set(FENNERWHISK_SUITES_TIMEOUT \"${ARG_TIMEOUT}\")
set(FENNERWHISK_SUITES_LABELS \"${ARG_LABELS}\")
include(\"${FENNERWHISK_SUITES_SCRIPT}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
