# Installs a build into scratch folders and checks what lands there:
#   cmake -DBUILD_DIR=<build dir> -DWORK_DIR=<scratch dir> -DPROGRAMS=<built programs>
#         -DVERSION=<version> -P InstallCheck.cmake
# Two installs: straight into a prefix, and staged under DESTDIR, the way packages are built,
# for a prefix whose path the launcher has to quote. Each must give the program with its
# plug-in helper beside it, the launcher and the icon, and a launcher that names the program
# at its final place; desktop-file-validate, where installed, must accept the launcher.

foreach(var BUILD_DIR WORK_DIR PROGRAMS VERSION)
    if(NOT ${var})
        message(FATAL_ERROR "InstallCheck.cmake needs -D${var}=…")
    endif()
endforeach()
foreach(program IN LISTS PROGRAMS)
    if(NOT EXISTS "${program}")
        message(FATAL_ERROR "${program} is not built: build the program before checking its install")
    endif()
endforeach()
# The expected launcher lines below are spelled out; they hold for scratch paths like these.
if(NOT WORK_DIR MATCHES "^[A-Za-z0-9/._+,:=@-]+$")
    message(FATAL_ERROR "Checking the install needs a build folder path without spaces or quotes, "
                        "not \"${WORK_DIR}\"")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(NOT DESKTOP_FILE_VALIDATE)
    message(STATUS "desktop-file-validate is not installed: the launcher's syntax is not checked")
endif()

set(installed_files
    bin/fennerwhisk
    bin/fennerwhisk-plugin-runner
    share/applications/com.caldrumwerk.fennerwhisk.desktop
    share/icons/hicolor/scalable/apps/com.caldrumwerk.fennerwhisk.svg)

# check_install(<prefix> <destdir or ""> <expected Exec value>): installs and returns the folder
# the files landed in as `root`.
function(check_install prefix destdir expected_exec)
    set(ENV{DESTDIR} "${destdir}")
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    unset(ENV{DESTDIR})
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake --install --prefix \"${prefix}\" (DESTDIR \"${destdir}\") failed:\n${output}")
    endif()

    set(root "${destdir}${prefix}")
    foreach(file IN LISTS installed_files)
        if(NOT EXISTS "${root}/${file}" OR IS_DIRECTORY "${root}/${file}")
            message(FATAL_ERROR "Not installed: ${root}/${file}\n${output}")
        endif()
    endforeach()

    set(launcher "${root}/share/applications/com.caldrumwerk.fennerwhisk.desktop")
    file(STRINGS "${launcher}" exec REGEX "^Exec=")
    if(NOT exec STREQUAL "Exec=${expected_exec}")
        message(FATAL_ERROR "${launcher}: expected the line\n  Exec=${expected_exec}\nfound\n  ${exec}")
    endif()

    if(DESKTOP_FILE_VALIDATE)
        execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" --no-hints "${launcher}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0 OR output MATCHES "error|warning")
            message(FATAL_ERROR "desktop-file-validate rejects ${launcher}:\n${output}")
        endif()
    endif()
    set(root "${root}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")

# Straight into a prefix: the launcher's program is the installed one, and it runs from there.
set(prefix "${WORK_DIR}/prefix")
check_install("${prefix}" "" "${prefix}/bin/fennerwhisk")
execute_process(COMMAND "${prefix}/bin/fennerwhisk" --version
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output STREQUAL "fennerwhisk ${VERSION}\n")
    message(FATAL_ERROR "The installed program does not start: ${prefix}/bin/fennerwhisk --version gave "
                        "${result}\n${output}${errors}")
endif()

# Staged: files land under DESTDIR, the launcher names the final path, quoted and escaped since
# it holds a space, a dollar and a percent sign, and nothing is written to the final prefix.
set(prefix "${WORK_DIR}/final $prefix 100%")
check_install("${prefix}" "${WORK_DIR}/staged" "\"${WORK_DIR}/final \\\\$prefix 100%%/bin/fennerwhisk\"")
if(EXISTS "${prefix}")
    message(FATAL_ERROR "A staged install wrote to its final prefix ${prefix}")
endif()
