# Run by cpack before it packs: the tools the Debian package needs.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(_tool dpkg-shlibdeps file)
    find_program(_found_${_tool} ${_tool})
    if(NOT _found_${_tool})
      message(FATAL_ERROR "cpack -G DEB needs ${_tool}: apt install dpkg-dev file")
    endif()
  endforeach()
endif()
