# What `cmake --install` puts where, and the Debian package (`cpack -G DEB`).
#   bin/                         vermio, vermio-server, arena-run, vermio-net
#   share/vermio/                the assets (found from bin/ as ../share/vermio)
#   share/applications/          the desktop entry
#   share/metainfo/              the AppStream description
#   share/icons/hicolor/NxN/apps the icon, drawn at build time by vermio-icon from the skins
#   share/man/man6, man1         manual pages made from each program's --help (help2man)
#   lib/systemd/system/          vermio-server.service (not enabled), settings in
#                                etc/default/vermio-server (/etc for the /usr prefix)
set(VERMIO_APP_ID net.vermio.Vermio)
set(dist ${PROJECT_SOURCE_DIR}/dist)
set(out ${PROJECT_BINARY_DIR}/dist)

install(TARGETS vermio vermio-server arena-run vermio-net RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${VERMIO_INSTALL_ASSETS_DIR})
install(FILES ${dist}/${VERMIO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${dist}/${VERMIO_APP_ID}.metainfo.xml ${out}/${VERMIO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${out}/${VERMIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The build's programs may carry the leak checker; it has nothing to say about these runs.
set(run_tool ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy)

# Icons.
set(VERMIO_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icons)
foreach(size IN LISTS VERMIO_ICON_SIZES)
  list(APPEND icons ${out}/icons/${size}.png)
  install(FILES ${out}/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VERMIO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND ${run_tool} $<TARGET_FILE:vermio-icon> ${out}/icons ${VERMIO_ICON_SIZES}
  DEPENDS vermio-icon
  COMMENT "Drawing the icon")
add_custom_target(vermio_icons ALL DEPENDS ${icons})

# Manual pages.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(pages)
  foreach(entry "vermio|6|a snake arena game" "vermio-server|1|host a local-network Vermio game"
                "arena-run|1|run a Vermio arena headless and print its state hashes"
                "vermio-net|1|check KCP and remote calls over the local network")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 section)
    list(GET entry 2 name)
    set(page ${out}/man/${program}.${section})
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/man
      COMMAND ${run_tool} ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
              --section=${section} --name=${name} --output=${page} $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${page}
      DEPENDS ${program}
      COMMENT "Manual page of ${program}")
    list(APPEND pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(vermio_man_pages ALL DEPENDS ${pages})
else()
  message(WARNING "help2man not found (deps/debian-packages.txt): no manual pages")
endif()

# The server's service. Its paths depend on the prefix of the install itself (cpack installs
# for /usr), so they are filled in when installing; the settings file of an earlier install
# is kept.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(prefix STREQUAL \"/usr\")
    set(etc /etc)
  else()
    set(etc \"\${prefix}/etc\")
  endif()
  set(VERMIO_SERVER_ENV_FILE \"\${etc}/default/vermio-server\")
  set(VERMIO_SERVER_EXE \"\${prefix}/${CMAKE_INSTALL_BINDIR}/vermio-server\")
  configure_file(${dist}/vermio-server.service.in ${out}/service/vermio-server.service @ONLY)
  file(INSTALL ${out}/service/vermio-server.service DESTINATION \"\${prefix}/lib/systemd/system\")
  if(EXISTS \"\$ENV{DESTDIR}\${VERMIO_SERVER_ENV_FILE}\")
    message(STATUS \"Kept: \$ENV{DESTDIR}\${VERMIO_SERVER_ENV_FILE}\")
  else()
    file(INSTALL ${dist}/vermio-server.env DESTINATION \"\${etc}/default\" RENAME vermio-server)
  endif()
")

# Debian package: runtime libraries found by dpkg-shlibdeps from the programs, the fonts the
# screens need; the service's settings are a configuration file.
set(CPACK_PACKAGE_NAME vermio)
set(CPACK_PACKAGE_VENDOR "The Vermio developers")
set(CPACK_PACKAGE_CONTACT "The Vermio developers <developers@vermio.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "snake arena game")
set(CPACK_PACKAGE_DESCRIPTION "Steer a snake against computer snakes on a bounded map, eat food and power-ups, boost at the cost of length, die into food and be reborn. Several computers on one local network can share an arena; vermio-server hosts such a game.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-noto-cjk, fonts-thai-tlwg")
file(WRITE ${out}/deb/conffiles "/etc/default/vermio-server\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${out}/deb/conffiles)
include(CPack)
