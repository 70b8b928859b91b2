# What `cmake --install` puts into the prefix besides the programs (each
# program folder installs its own executable): the shipped documents and
# pictures, icons, menu entries, AppStream metadata and manual pages. Each
# file belongs to one component, named like the Debian package that carries
# it: lumetta, hearthdesk or socialhub.
include(GNUInstallDirs)

set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# An installed program recognises itself by <prefix>/share/<name> beside the
# folder of its executable; these folders must be exactly there.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lumetta/data/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lumetta COMPONENT lumetta)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hearthdesk/data/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/hearthdesk COMPONENT hearthdesk)

foreach(program IN ITEMS lumetta hearthdesk)
  set(id org.lumetta.Lumetta)
  if(program STREQUAL "hearthdesk")
    set(id org.lumetta.Hearthdesk)
  endif()
  install(DIRECTORY ${PACKAGING_DIR}/icons/hicolor
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT ${program}
    FILES_MATCHING PATTERN "${program}.png" PATTERN "${program}.svg")
  install(FILES ${PACKAGING_DIR}/applications/${id}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${program})
  install(FILES ${PACKAGING_DIR}/metainfo/${id}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${program})
endforeach()

foreach(program IN ITEMS lumetta hearthdesk socialhub)
  install(FILES ${PACKAGING_DIR}/man/${program}.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${program})
endforeach()
