# What `cmake --install` puts under the prefix: the program and its window
# program, its menu entry,
# icons, file types, software-centre metadata, man page and the data the
# program reads at run time (support/platform/AppPaths looks for it in
# <prefix>/share/fenwray). The desktop id is the maker's web address turned
# round (www.brinmoor.example -> example.brinmoor) with the product code.
set(FENWRAY_DESKTOP_ID example.brinmoor.Fenwray)
set(_linux ${PROJECT_SOURCE_DIR}/data/linux)
set(_icons ${PROJECT_SOURCE_DIR}/data/icons)

# The window program sits beside the program, which starts it.
install(TARGETS fenwray fenwray-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Shell completion, made by the program from its own option table, so it
# names every option and value the program takes.
set(_completion ${CMAKE_BINARY_DIR}/completion)
add_custom_command(OUTPUT ${_completion}/fenwray ${_completion}/_fenwray
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_completion}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM= DISPLAY= WAYLAND_DISPLAY= XDG_CONFIG_HOME=${_completion}/config
          $<TARGET_FILE:fenwray> --completion bash > ${_completion}/fenwray
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM= DISPLAY= WAYLAND_DISPLAY= XDG_CONFIG_HOME=${_completion}/config
          $<TARGET_FILE:fenwray> --completion zsh > ${_completion}/_fenwray
  DEPENDS fenwray VERBATIM)
add_custom_target(completion ALL DEPENDS ${_completion}/fenwray ${_completion}/_fenwray)
install(FILES ${_completion}/fenwray DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${_completion}/_fenwray DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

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

# Man pages and the package's change log are installed compressed, as
# Debian wants them (-n: no name or time stamp, so a rebuild is identical).
find_program(FENWRAY_GZIP gzip)
function(fenwray_install_compressed source destination name)
  if(FENWRAY_GZIP)
    set(_plain ${CMAKE_BINARY_DIR}/compressed/${name})
    add_custom_command(OUTPUT ${_plain}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_plain}
      COMMAND ${FENWRAY_GZIP} -9nf ${_plain}
      DEPENDS ${source} VERBATIM)
    add_custom_target(compress_${name} ALL DEPENDS ${_plain}.gz)
    install(FILES ${_plain}.gz DESTINATION ${destination})
  else()
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  endif()
endfunction()

fenwray_install_compressed(${PROJECT_SOURCE_DIR}/doc/fenwray.1 ${CMAKE_INSTALL_MANDIR}/man1 fenwray.1)
fenwray_install_compressed(${PROJECT_SOURCE_DIR}/doc/fenwray-window.1 ${CMAKE_INSTALL_MANDIR}/man1 fenwray-window.1)
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/fenwray)
fenwray_install_compressed(${_linux}/changelog ${_doc} changelog)
install(FILES ${_linux}/copyright DESTINATION ${_doc})

# Everything in data/ is read by the program at run time, except the
# icons (built in as resources and installed above) and the desktop files.
file(GLOB _runtime_data CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/data/*)
list(FILTER _runtime_data EXCLUDE REGEX "/data/(icons|linux|\\..*)$")
foreach(_entry IN LISTS _runtime_data)
  if(IS_DIRECTORY ${_entry})
    install(DIRECTORY ${_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/fenwray)
  else()
    install(FILES ${_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/fenwray)
  endif()
endforeach()
