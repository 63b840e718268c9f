# cmake -DPROGRAM=... -DINCLUDE=....h2m -DOUTPUT=....1 -DDATE_EPOCH=... -P make_man_page.cmake
# The manual page from the program's own --help and --version (help2man), plus the
# sections --help does not hold from INCLUDE; then a gzipped copy for installing.
foreach(var PROGRAM INCLUDE OUTPUT DATE_EPOCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_man_page: ${var} is not set")
  endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

# The window program must not open a window while it is asked for its help.
set(run_env SDL_VIDEODRIVER=dummy SOURCE_DATE_EPOCH=${DATE_EPOCH} LC_ALL=C.UTF-8)
# help2man runs "PROGRAM --help" through a shell, unquoted: it is given the program's name
# and finds it on PATH, so a folder with a space in its name does not split the command.
get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
get_filename_component(program_name "${PROGRAM}" NAME)
if(NOT program_name MATCHES "^[A-Za-z0-9._-]+$")
  message(FATAL_ERROR "make_man_page: ${program_name} is not a plain program name")
endif()
# --version's first line ("NAME (PACKAGE) VERSION") names the page, its copyright and
# licence lines make the COPYRIGHT section; the last line of --help, REPORTING BUGS.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run_env} ${PROGRAM} --version
                OUTPUT_VARIABLE version RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0 OR version STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --version failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${run_env} "PATH=${program_dir}:$ENV{PATH}"
          ${HELP2MAN} --no-info --include=${INCLUDE} --output=${OUTPUT}.tmp ${program_name}
  RESULT_VARIABLE result ERROR_VARIABLE errors TIMEOUT 60)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}: ${errors}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
execute_process(COMMAND ${GZIP} -9nc ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz.tmp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${OUTPUT}")
endif()
file(RENAME ${OUTPUT}.gz.tmp ${OUTPUT}.gz)
