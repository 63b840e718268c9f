# Debian's hardening flags, all of them (dpkg-buildflags with hardening=+all: fortified libc
# calls, the stack protector, read-only relocations bound at start), for the programs as
# they are run and packaged. The build type keeps its own optimisation and debug flags, and
# the source paths stay whole for the debugger (no file prefix maps). Not under the
# sanitizers or the fuzzer, nor in a Debug build, where fortifying has nothing to work with.
option(TEMPORA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(TEMPORA_HARDENING AND DPKG_BUILDFLAGS AND NOT TEMPORA_SANITIZE AND NOT TEMPORA_FUZZ
   AND NOT EMSCRIPTEN AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-f(file|debug|macro)-prefix-map=.*)$")
    set(deb_${kind} ${flags})
  endforeach()
  foreach(flag IN LISTS deb_CPPFLAGS deb_CXXFLAGS)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
  endforeach()
  foreach(flag IN LISTS deb_CPPFLAGS deb_CFLAGS)
    add_compile_options("$<$<COMPILE_LANGUAGE:C>:${flag}>")
  endforeach()
  add_link_options(${deb_LDFLAGS})
endif()
