# Installing as a desktop program: the two programs, the lessons, the menu entry with its
# icon and the lesson file type, the AppStream metadata, the manual pages; and the Debian
# package (`make package`). Every destination is relative, so PREFIX, DESTDIR and the
# package's /usr all work.
include(GNUInstallDirs)

# The AppStream id must be a reverse domain name; the desktop entry keeps the program's name.
set(TEMPORA_APP_ID "org.tempora.tempora")
# Whoever builds the package maintains it: Debian's DEBFULLNAME and DEBEMAIL (or NAME and
# EMAIL) when set, as dch takes them. Else the project, whose Maintainer field and changelog
# need an address it does not have: one in the reserved .invalid domain, which no one can
# take for a contact.
set(maintainer_email "$ENV{DEBEMAIL}")
if(maintainer_email STREQUAL "")
  set(maintainer_email "$ENV{EMAIL}")
endif()
set(maintainer_name "$ENV{DEBFULLNAME}")
if(maintainer_name STREQUAL "")
  set(maintainer_name "$ENV{NAME}")
endif()
if(maintainer_email STREQUAL "")
  set(maintainer_default "The TEMPORA developers <tempora@tempora.invalid>")
elseif(maintainer_name STREQUAL "")
  set(maintainer_default "${maintainer_email}")
else()
  set(maintainer_default "${maintainer_name} <${maintainer_email}>")
endif()
set(TEMPORA_MAINTAINER "${maintainer_default}" CACHE STRING "Maintainer field of the Debian package")
# Build folders from before kept the former default, an example.org address lintian refuses.
# No one chose it: it follows the default. Any other value is the user's and stays.
if(TEMPORA_MAINTAINER STREQUAL "TEMPORA developers <tempora@example.org>")
  set(TEMPORA_MAINTAINER "${maintainer_default}" CACHE STRING "Maintainer field of the Debian package" FORCE)
endif()
# The page (make web): one file that needs no network, installed for labs without one. It
# follows TEMPORA_WEB_DIR at every configure, never a cached absence: a folder configured
# first without the page (make run) takes it when make package configures it again.
set(TEMPORA_PAGE "" CACHE FILEPATH
    "The single-file page to install, if not TEMPORA_WEB_DIR's tempora.html (make web builds it)")
if(TEMPORA_PAGE)
  set(page_file "${TEMPORA_PAGE}")
elseif(TEMPORA_WEB_DIR)
  set(page_file "${TEMPORA_WEB_DIR}/tempora.html")
else()
  set(page_file "")
endif()

# Every path an install writes, relative to the prefix: make uninstall removes only these.
set(install_paths)
macro(tempora_install_files destination)
  install(FILES ${ARGN} DESTINATION ${destination})
  foreach(file ${ARGN})
    get_filename_component(name "${file}" NAME)
    list(APPEND install_paths "${destination}/${name}")
  endforeach()
endmacro()

# The icon, drawn by the program's own palette and font.
add_executable(tempora-make-icon ${TEMPORA_ICON_MAIN})
target_link_libraries(tempora-make-icon PRIVATE tempora_files)
set(TEMPORA_ICON_SIZES 16 32 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files ${icon_dir}/hicolor/scalable/apps/tempora.svg)
foreach(size IN LISTS TEMPORA_ICON_SIZES)
  list(APPEND icon_files ${icon_dir}/hicolor/${size}x${size}/apps/tempora.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND tempora-make-icon ${icon_dir}
  DEPENDS tempora-make-icon
  COMMENT "Drawing the icon")
add_custom_target(tempora_icons ALL DEPENDS ${icon_files})

# The manual pages, from each program's --help and --version and a page's own sections.
# Dated by the release, not the build, so a rebuilt page is the same page.
set(man_dir ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${man_dir})
execute_process(COMMAND date -u -d ${TEMPORA_RELEASE_DATE} +%s
                OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND date -u -R -d ${TEMPORA_RELEASE_DATE}
                OUTPUT_VARIABLE TEMPORA_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(man_pages)
foreach(program tempora tempora-script)
  set(page ${man_dir}/${program}.1)
  set(include ${CMAKE_SOURCE_DIR}/docs/man/${program}.h2m)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DINCLUDE=${include}
            -DOUTPUT=${page} -DDATE_EPOCH=${release_epoch}
            -P ${CMAKE_SOURCE_DIR}/cmake/make_man_page.cmake
    DEPENDS ${program} ${include} ${CMAKE_SOURCE_DIR}/cmake/make_man_page.cmake
    COMMENT "Writing the manual page ${program}(1)")
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(tempora_man_pages ALL DEPENDS ${man_pages})

configure_file(data/tempora.metainfo.xml.in ${CMAKE_BINARY_DIR}/${TEMPORA_APP_ID}.metainfo.xml @ONLY)

# What Debian asks of every package's documentation folder: the copyright and a changelog.
configure_file(data/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz.tmp
  COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/doc/changelog.gz.tmp
          ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog)
add_custom_target(tempora_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)

install(TARGETS tempora tempora-script RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(APPEND install_paths ${CMAKE_INSTALL_BINDIR}/tempora ${CMAKE_INSTALL_BINDIR}/tempora-script)
file(GLOB lesson_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lessons/*)
tempora_install_files(${CMAKE_INSTALL_DATADIR}/tempora/lessons ${lesson_files})
tempora_install_files(${CMAKE_INSTALL_DATADIR}/applications data/tempora.desktop)
install(FILES data/tempora-lesson.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME tempora.xml)
list(APPEND install_paths ${CMAKE_INSTALL_DATADIR}/mime/packages/tempora.xml)
tempora_install_files(${CMAKE_INSTALL_DATADIR}/metainfo ${CMAKE_BINARY_DIR}/${TEMPORA_APP_ID}.metainfo.xml)
foreach(icon IN LISTS icon_files)
  file(RELATIVE_PATH icon_folder ${icon_dir} ${icon})
  get_filename_component(icon_folder ${icon_folder} DIRECTORY)
  tempora_install_files(${CMAKE_INSTALL_DATADIR}/icons/${icon_folder} ${icon})
endforeach()
tempora_install_files(${CMAKE_INSTALL_MANDIR}/man1 ${man_pages})
tempora_install_files(${CMAKE_INSTALL_DOCDIR} data/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz)
# Where make web has not run, make install goes without it; make package builds it first.
if(page_file)
  install(FILES ${page_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/tempora/web RENAME tempora.html
          OPTIONAL)
  list(APPEND install_paths ${CMAKE_INSTALL_DATADIR}/tempora/web/tempora.html)
endif()
list(JOIN install_paths "\n" install_paths)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tempora-install-paths.txt CONTENT "${install_paths}\n" @ONLY)

# What make package builds: the programs and what is installed, not the tests. cpack would
# build everything (its install step depends on all) unless told not to.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_custom_target(tempora_installed)
add_dependencies(tempora_installed tempora tempora-script tempora_icons tempora_man_pages tempora_changelog)
# Installed for real (not staged under DESTDIR, as a package is), the desktop learns of the
# lesson type and the menu entry at once; a package's triggers do the same.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(data \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    find_program(update_mime update-mime-database)
    find_program(update_desktop update-desktop-database)
    if(update_mime)
      execute_process(COMMAND \${update_mime} \"\${data}/mime\")
    endif()
    if(update_desktop)
      execute_process(COMMAND \${update_desktop} -q \"\${data}/applications\")
    endif()
  endif()")

# make package: one .deb whose dependencies dpkg-shlibdeps reads off the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tempora)
set(CPACK_PACKAGE_VENDOR "TEMPORA developers")
set(CPACK_PACKAGE_CONTACT "${TEMPORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching simulator of a cyclic real-time scheduler")
set(CPACK_PACKAGE_DESCRIPTION
    "TEMPORA shows, quantum by quantum, how a cyclic real-time scheduler runs\n\
ten processes: an activation table per cycle, time quanta, and a base process\n\
that serves two priority queues. It speaks Romanian and is driven by the\n\
keyboard, in a 640x480 window of 16 colours. tempora-script runs the same\n\
program without a window from a key script, for screenshots and schedule\n\
traces.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TEMPORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
