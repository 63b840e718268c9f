# cmake -DBINARY=... -DOBJCOPY=... -P split_debug.cmake
# Moves a program's debug information into BINARY.debug beside it, which gdb finds through
# the program's debug link; the program itself is left without it. Each file is written
# under a temporary name and renamed, so a failure leaves the program as it was linked.
foreach(var BINARY OBJCOPY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "split_debug: ${var} is not set")
  endif()
endforeach()
execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${BINARY} ${BINARY}.debug.tmp
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE ${BINARY}.debug.tmp)
  message(FATAL_ERROR "objcopy --only-keep-debug ${BINARY} failed: ${errors}")
endif()
file(RENAME ${BINARY}.debug.tmp ${BINARY}.debug)
# The link names the file as it is called now, BINARY.debug, and holds its checksum.
execute_process(COMMAND ${OBJCOPY} --strip-debug --add-gnu-debuglink=${BINARY}.debug ${BINARY} ${BINARY}.tmp
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  file(REMOVE ${BINARY}.tmp)
  message(FATAL_ERROR "objcopy --strip-debug ${BINARY} failed: ${errors}")
endif()
file(RENAME ${BINARY}.tmp ${BINARY})
