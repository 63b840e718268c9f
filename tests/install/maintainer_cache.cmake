# The package's maintainer as a build folder's cache holds it across configures: a folder
# from before, which kept the former default, takes the current default; a value the user
# set stays. The folder is configured for real, and the value checked where the package
# gets it (CPack's configuration) and in the changelog lintian reads.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -P maintainer_cache.cmake
set(old_default "TEMPORA developers <tempora@example.org>")
set(new_default "The TEMPORA developers <tempora@tempora.invalid>")
set(folder ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

# Only install.cmake matters here: no test folder (GTest unlooked for), no web page.
function(configure)
  cmake_parse_arguments(arg "" "" "ENV;OPTIONS" ${ARGN})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DEBEMAIL --unset=EMAIL --unset=DEBFULLNAME --unset=NAME
            ${arg_ENV}
            ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${folder} -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
            -DTEMPORA_TESTS=AUTO -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTEMPORA_WEB_DIR=
            ${arg_OPTIONS}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring ${folder} failed (${status}):\n${errors}")
  endif()
endfunction()

function(expect step wanted)
  file(STRINGS ${folder}/CMakeCache.txt cached REGEX "^TEMPORA_MAINTAINER:")
  string(REGEX REPLACE "^TEMPORA_MAINTAINER:[A-Z]*=" "" cached "${cached}")
  file(STRINGS ${folder}/CPackConfig.cmake package REGEX "^set\\(CPACK_DEBIAN_PACKAGE_MAINTAINER ")
  file(STRINGS ${folder}/doc/changelog signature REGEX "^ -- ")
  set(faults)
  if(NOT cached STREQUAL wanted)
    list(APPEND faults "the cache holds \"${cached}\"")
  endif()
  if(NOT package STREQUAL "set(CPACK_DEBIAN_PACKAGE_MAINTAINER \"${wanted}\")")
    list(APPEND faults "the package gets ${package}")
  endif()
  if(NOT signature MATCHES "^ -- ${wanted}  ")
    list(APPEND faults "the changelog is signed \"${signature}\"")
  endif()
  if(faults)
    list(JOIN faults "; " faults)
    message(SEND_ERROR "${step}: wanted \"${wanted}\", but ${faults}")
  else()
    message(STATUS "${step}: ${wanted}")
  endif()
endfunction()

# Each step configures the same folder again, as a user's make would.
configure(OPTIONS "-DTEMPORA_MAINTAINER:STRING=${old_default}")
expect("a folder holding the former default" "${new_default}")
configure()
expect("configured again" "${new_default}")

configure(OPTIONS "-DTEMPORA_MAINTAINER=Ada Lovelace <ada@example.com>")
expect("a maintainer the user set" "Ada Lovelace <ada@example.com>")
configure()
expect("the user's maintainer, configured again" "Ada Lovelace <ada@example.com>")

# The former default gives way to the default of the moment: the packager's, as dch takes it.
configure(ENV "DEBEMAIL=jo@example.net" "DEBFULLNAME=Jo Packager"
          OPTIONS "-DTEMPORA_MAINTAINER:STRING=${old_default}")
expect("the former default where DEBEMAIL is set" "Jo Packager <jo@example.net>")
