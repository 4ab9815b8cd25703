# What `cmake --install` puts under the prefix: the program, its menu entry,
# icons, file types, software-centre metadata, man page and the data the
# program reads at run time (support/platform/AppPaths looks for it in
# <prefix>/share/fenwray). The desktop id is the maker's web address turned
# round (www.brinmoor.example -> example.brinmoor) with the product code.
set(FENWRAY_DESKTOP_ID example.brinmoor.Fenwray)
set(_linux ${PROJECT_SOURCE_DIR}/data/linux)
set(_icons ${PROJECT_SOURCE_DIR}/data/icons)

install(TARGETS fenwray RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${_linux}/${FENWRAY_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_linux}/${FENWRAY_DESKTOP_ID}.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${_linux}/${FENWRAY_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${_icons}/fenwray-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${FENWRAY_DESKTOP_ID}.png)
endforeach()
install(FILES ${_icons}/fenwray.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${FENWRAY_DESKTOP_ID}.svg)

if(EXISTS ${PROJECT_SOURCE_DIR}/doc/fenwray.1)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/fenwray.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Everything in data/ is read by the program at run time, except the
# icons (built in as resources and installed above) and the desktop files.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fenwray
        PATTERN icons EXCLUDE
        PATTERN linux EXCLUDE)
