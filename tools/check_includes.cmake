# The floors of src/, checked on every #include of every source and header, "..." and <...>
# alike (src/ is on the include path, so <system/app.hpp> would compile as well):
#   cmake -DROOT=<src folder> -DPROCEDURE_FOLDERS=names,categories,... -P tools/check_includes.cmake
# The procedure folders are CMakeLists.txt's list (ROSTELLA_PROCEDURE_FOLDERS), handed over by
# the test. Each folder may include itself and the floors listed for it below, nothing else.
# Procedure folders never include each other (a call into another folder goes through
# procedures/catalogue.hpp); procedures/ (the catalogue and what calls procedures for several
# folders) stands above the system floor, so nothing below it reaches a procedure; nothing but
# the programs includes the shell. Prints every include against the floors and fails when there
# is one. docs/style.md shows the same table.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT PROCEDURE_FOLDERS)
  message(FATAL_ERROR "usage: cmake -DROOT=<src folder> -DPROCEDURE_FOLDERS=<a,b,...> -P check_includes.cmake")
endif()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)

string(REPLACE "," ";" procedures "${PROCEDURE_FOLDERS}")
set(engines screen rules data platform)

set(allowed_platform platform)
set(allowed_data data platform)
set(allowed_screen screen data platform)
set(allowed_rules rules data platform)
set(allowed_system system ${engines})
set(allowed_procedures procedures system ${engines})
foreach(p IN LISTS procedures)
  set(allowed_${p} ${p} procedures system ${engines})
endforeach()
set(allowed_shell shell procedures system ${engines})
set(allowed_programs programs shell ${procedures} procedures system ${engines})

file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.hpp ${ROOT}/*.cpp ${ROOT}/*.h)
# An include <x/...> is one of ours when x is a floor.
set(floors programs shell ${procedures} procedures system ${engines})
set(faults 0)
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${f}")
  if(folder STREQUAL f OR NOT DEFINED allowed_${folder})
    message("${f}: in a folder the floors do not know (a procedure folder is named in CMakeLists.txt)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" target "${line}")
    if(NOT target MATCHES "/")
      continue()  # "x.hpp": a file of the same folder; <string>: the standard library's
    endif()
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(line MATCHES "include[ \t]*<" AND NOT to IN_LIST floors)
      continue()  # <sys/ioctl.h> and the like: the system's
    endif()
    if(NOT to IN_LIST allowed_${folder})
      message("${f}: includes ${target}; ${folder}/ may include only: ${allowed_${folder}}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the floors")
endif()
list(LENGTH files n)
message("include floors: ${n} files, every include in its place")
