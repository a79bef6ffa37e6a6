# What `cmake --install` puts under the prefix, and the Debian package built from it.
install(TARGETS Glissara RUNTIME DESTINATION ${GLISSARA_INSTALL_BINDIR})
if(NOT GLISSARA_PROGRAM STREQUAL "Glissara")
  install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GLISSARA_INSTALL_BINDIR}/Glissara\"
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${GLISSARA_INSTALL_BINDIR}/${GLISSARA_PROGRAM}\")")
endif()
install(TARGETS Ravlib GlissaraPlatform LIBRARY DESTINATION ${GLISSARA_INSTALL_LIBDIR}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${GLISSARA_GAMEDIR}/ DESTINATION ${GLISSARA_INSTALL_GAMEDIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN ".assetgen-stamp" EXCLUDE PATTERN "icons" EXCLUDE)

configure_file(${CMAKE_CURRENT_LIST_DIR}/${GLISSARA_APP_ID}.desktop.in ${CMAKE_BINARY_DIR}/${GLISSARA_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${GLISSARA_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${GLISSARA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${GLISSARA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${GLISSARA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256)
  install(FILES ${GLISSARA_GAMEDIR}/icons/glissara-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME glissara.png OPTIONAL)
endforeach()

# The manual page, written by help2man from the program's own --help and the sections of
# glissara.h2m, so that the options it lists are the program's.
find_program(GLISSARA_HELP2MAN help2man)
if(GLISSARA_DEBIAN AND NOT GLISSARA_HELP2MAN)
  message(FATAL_ERROR "The Debian package needs help2man for its manual page")
endif()
if(GLISSARA_HELP2MAN)
  set(man_dir ${CMAKE_BINARY_DIR}/man)
  # help2man shows the name the program was started by: run it as "glissara".
  add_custom_command(OUTPUT ${man_dir}/glissara.6.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}/bin
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:Glissara> ${man_dir}/bin/glissara
    COMMAND ${CMAKE_COMMAND} -E env PATH=${man_dir}/bin:$ENV{PATH}
            ${GLISSARA_HELP2MAN} --no-info --section=6 --version-string=${PROJECT_VERSION}
            --source=Glissara --manual=Games --include=${CMAKE_CURRENT_LIST_DIR}/glissara.h2m
            --output=${man_dir}/glissara.6 glissara
    COMMAND gzip -9nf ${man_dir}/glissara.6
    DEPENDS Glissara ${CMAKE_CURRENT_LIST_DIR}/glissara.h2m
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${man_dir}/glissara.6.gz)
  install(FILES ${man_dir}/glissara.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# The online relay: the program, and its manual page from its own --help and glissara-relay.h2m.
if(GLISSARA_DEBIAN AND NOT TARGET glissara-relay)
  message(FATAL_ERROR "The Debian package ships glissara-relay, which needs Boost (Debian: libboost-dev)")
endif()
if(TARGET glissara-relay)
  install(TARGETS glissara-relay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(GLISSARA_HELP2MAN)
    add_custom_command(OUTPUT ${man_dir}/glissara-relay.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${GLISSARA_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
              --source=Glissara --manual="User Commands" --include=${CMAKE_CURRENT_LIST_DIR}/glissara-relay.h2m
              --output=${man_dir}/glissara-relay.1 $<TARGET_FILE:glissara-relay>
      COMMAND gzip -9nf ${man_dir}/glissara-relay.1
      DEPENDS glissara-relay ${CMAKE_CURRENT_LIST_DIR}/glissara-relay.h2m
      VERBATIM)
    add_custom_target(relay_manpage ALL DEPENDS ${man_dir}/glissara-relay.1.gz)
    install(FILES ${man_dir}/glissara-relay.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

if(NOT GLISSARA_DEBIAN)
  return()
endif()

# The relay's systemd unit, installed but not enabled: the package has no maintainer scripts, so
# nothing enables or starts it. Debian 12 keeps units under /lib.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/glissara-relay.service DESTINATION /lib/systemd/system
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(doc_dir ${CMAKE_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
  COMMAND sh -c "gzip -9nc '${CMAKE_CURRENT_LIST_DIR}/changelog' > '${doc_dir}/changelog.gz'"
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  VERBATIM)
add_custom_command(OUTPUT ${doc_dir}/online.md.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
  COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/docs/online.md' > '${doc_dir}/online.md.gz'"
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/online.md
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${doc_dir}/changelog.gz ${doc_dir}/online.md.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${doc_dir}/changelog.gz ${doc_dir}/online.md.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glissara)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glissara)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Glissara maintainers <maintainers@glissara.github.io>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${GLISSARA_WEB_BASE}/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/platform ${CMAKE_BINARY_DIR}/lib)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "curling game for a small portrait screen, played with the mouse")
set(CPACK_PACKAGE_DESCRIPTION
"Glissara is a curling game made for a 240x320 portrait screen played with a
stylus; on the desktop the mouse, or a finger on a touch screen, is the stylus.
Aim each stone, choose its weight and curl, and sweep it down the sheet.

Play a match against the computer or against a friend on the same screen,
learn each kind of shot in the training lessons, save a match to finish it
later and keep a ranking of the best scores.

It also ships glissara-relay, the small WebSocket server that carries online
matches between two players' devices, with a systemd unit that is installed
but not enabled.")
include(CPack)
