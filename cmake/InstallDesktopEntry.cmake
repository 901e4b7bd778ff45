# Installs the desktop launcher. Included by cmake_install.cmake, so it runs at install time,
# when CMAKE_INSTALL_PREFIX is the prefix actually installed to (`cmake --install --prefix`)
# and DESTDIR, when set, only stages the files for a package.
#
# The launcher names the program by its full path: the prefix's bin folder need not be on the
# session's PATH (~/.local/bin only joins it at the next login, /opt/... never does).
#
# Expects FENNERWHISK_DESKTOP_SOURCE (the launcher), FENNERWHISK_BINDIR and
# FENNERWHISK_DATADIR (relative to the prefix, or absolute).

# A relative prefix counts from the working folder, as it does for every other installed file.
get_filename_component(_fw_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
foreach(_fw_dir BINDIR DATADIR)
    set(_fw_${_fw_dir} "${FENNERWHISK_${_fw_dir}}")
    if(NOT IS_ABSOLUTE "${_fw_${_fw_dir}}")
        set(_fw_${_fw_dir} "${_fw_prefix}/${_fw_${_fw_dir}}")
    endif()
endforeach()

file(READ "${FENNERWHISK_DESKTOP_SOURCE}" _fw_entry)
set(_fw_exec_line "\nExec=fennerwhisk\n")
string(FIND "${_fw_entry}" "${_fw_exec_line}" _fw_at)
if(_fw_at EQUAL -1)
    message(FATAL_ERROR "${FENNERWHISK_DESKTOP_SOURCE} has no line \"Exec=fennerwhisk\"")
endif()

# Quoting as desktop entries require: a path with reserved characters goes in double
# quotes with ", `, $ and \ escaped; then the value's own escaping doubles every backslash,
# and a literal % is written %%.
set(_fw_program "${_fw_BINDIR}/fennerwhisk")
if(_fw_program MATCHES "\n")
    message(FATAL_ERROR "Cannot name a program path holding a line break in a launcher")
endif()
if(NOT _fw_program MATCHES "^[A-Za-z0-9/._+,:=@-]+$")
    string(REPLACE "\\" "\\\\" _fw_program "${_fw_program}")
    string(REPLACE "\"" "\\\"" _fw_program "${_fw_program}")
    string(REPLACE "`" "\\`" _fw_program "${_fw_program}")
    string(REPLACE "$" "\\$" _fw_program "${_fw_program}")
    set(_fw_program "\"${_fw_program}\"")
    string(REPLACE "\\" "\\\\" _fw_program "${_fw_program}")
    string(REPLACE "%" "%%" _fw_program "${_fw_program}")
endif()
string(REPLACE "${_fw_exec_line}" "\nExec=${_fw_program}\n" _fw_entry "${_fw_entry}")

get_filename_component(_fw_name "${FENNERWHISK_DESKTOP_SOURCE}" NAME)
set(_fw_target "${_fw_DATADIR}/applications/${_fw_name}")
message(STATUS "Installing: $ENV{DESTDIR}${_fw_target}")
file(WRITE "$ENV{DESTDIR}${_fw_target}" "${_fw_entry}")
file(CHMOD "$ENV{DESTDIR}${_fw_target}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_fw_target}")
