# Installation and the Debian package. As Debian does for games, the program goes into
# games/ under the prefix (/usr/games in the package) and its manual page into section 6;
# the example set-ups go beside the documentation. Tests and fuzz targets are not installed.
include(GNUInstallDirs)

install(TARGETS korvane RUNTIME DESTINATION games)
# A stripped program (in the package) also loses the toolchain's notes, as Debian's own
# packaging strips them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/korvane\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# Manual pages are installed compressed, as Debian does.
set(MAN_PAGE ${CMAKE_BINARY_DIR}/korvane.6)
add_custom_command(OUTPUT ${MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/korvane.6 ${MAN_PAGE}
  COMMAND gzip -9nf ${MAN_PAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/korvane.6
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${MAN_PAGE}.gz)
install(FILES ${MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The changelog, in Debian's format, goes beside the documentation compressed: a package
# whose version has no Debian revision keeps it as changelog.gz.
set(CHANGELOG ${CMAKE_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/changelog ${CHANGELOG}
  COMMAND gzip -9nf ${CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CHANGELOG}.gz)
install(FILES ${CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION 1.0c)  # the version in the door's title, "Korvane V1.0c"
# The project's address, not a person's; the changelog's entries are signed with it too.
set(CPACK_PACKAGE_CONTACT "Korvane authors <korvane@korvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-player sea-battle door for bulletin-board systems")
# Debian shows each line of the long description after one blank: at most 79 characters.
set(CPACK_PACKAGE_DESCRIPTION
  "Korvane is a BBS door game: every player hides a fleet of five ships, and
callers fire at each other's fleets with a limited number of shots per day.
It reads the common drop files (DORINFO1.DEF, DOOR.SYS, DOOR32.SYS and
others), talks to the caller on standard I/O, a telnet socket or a serial
port, and shows the sysop a console of 80x24 or more with hot keys.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack names the build machine's architecture unless told: a cross build (the toolchain
# file cmake/aarch64-linux-gnu.cmake) gives its own, in Debian's name.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_STRIP_FILES ON)
# The library dependencies (the ncursesw runtime among them) come from dpkg-shlibdeps
# when it is there (package dpkg-dev); otherwise they are named here.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libncursesw6, libstdc++6, libtinfo6")
endif()
include(CPack)
