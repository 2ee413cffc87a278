# Installation as a Linux desktop program and the Debian package (scripts/package).
#   bin/                       delvolite, delvolite-cli, delvolite-panelsim
#   share/delvolite/           help manuals and report templates the program finds at run time
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1, bash completion, doc
#   lib/systemd/system         the nightly jobs' service and timer (examples, not enabled)

include(GNUInstallDirs)

set(DELVO_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(FILES ${DELVO_PACKAGING_DIR}/delvolite.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DELVO_PACKAGING_DIR}/io.github.delvo.DelvoLite.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DELVO_PACKAGING_DIR}/icons/delvolite.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${DELVO_PACKAGING_DIR}/icons/${size}x${size}/delvolite.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${DELVO_PACKAGING_DIR}/delvolite-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME delvolite-cli)
install(FILES ${DELVO_PACKAGING_DIR}/99-delvolite-modem.rules.example ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/delvolite)
install(FILES ${DELVO_PACKAGING_DIR}/systemd/delvolite-jobs.service ${DELVO_PACKAGING_DIR}/systemd/delvolite-jobs.timer
        DESTINATION lib/systemd/system)
# Help manuals and report templates shipped with the program (a copy in the data root overrides them).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/ DESTINATION ${CMAKE_INSTALL_DATADIR}/delvolite OPTIONAL)

# Manual pages made from each program's --help at build time.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(DELVO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
  set(DELVO_MAN_PAGES)
  foreach(program IN ITEMS delvolite delvolite-cli delvolite-panelsim)
    if(program STREQUAL "delvolite")
      set(summary "program and maintain intruder-alarm panels")
    elseif(program STREQUAL "delvolite-cli")
      set(summary "the Delvo Lite command line: customers, import, export, and transfers with a panel")
    else()
      set(summary "the simulated alarm panel, its modem and TCP/IP module, for trying Delvo Lite without hardware")
    endif()
    add_custom_command(
      OUTPUT ${DELVO_MAN_DIR}/${program}.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DELVO_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
              ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${summary}
              --version-string=${PROJECT_VERSION} --output=${DELVO_MAN_DIR}/${program}.1 $<TARGET_FILE:${program}>
      DEPENDS ${program}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND DELVO_MAN_PAGES ${DELVO_MAN_DIR}/${program}.1)
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${DELVO_MAN_PAGES})
  install(FILES ${DELVO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME delvolite)
set(CPACK_PACKAGE_VENDOR Delvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program and maintain intruder-alarm panels")
set(CPACK_PACKAGE_DESCRIPTION
    "Delvo Lite programs and maintains Kestra16, Kestra32, Tamrin and Lumen intruder-alarm panels and their\nNexor TCP/IP-GPRS module: one record per installed panel, connections by interface cable, dial-up\nmodem or TCP/IP, every programming area, the live status and the event log. The command line\ndelvolite-cli and the simulated panel delvolite-panelsim come with it.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Delvo <support@delvo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins that no binary links to: the SQLite driver, and the X platform of the window system.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6gui6")
# The driver for a company's shared PostgreSQL server, and the fonts the reports use.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${DELVO_PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
