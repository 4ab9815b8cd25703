# `cpack -G DEB` in the build folder makes fenwray_<version>_<arch>.deb from
# the install rules; dpkg-shlibdeps finds the libraries it needs.
set(CPACK_PACKAGE_NAME fenwray)
set(CPACK_PACKAGE_VENDOR Brinmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of bank statements to QFX")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.brinmoor.example/fenwray/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(FENWRAY_PACKAGE_MAINTAINER "Brinmoor <packages@brinmoor.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FENWRAY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CPACK_PACKAGE_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (buttons of standard dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# Without dpkg-shlibdeps CPack writes a package with an empty Depends, and
# without `file` it stops with a message that names neither package.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageCheck.cmake)
# CPack puts the summary first and indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tolvane Converter reads the transactions of bank, credit card, cash, asset
and investment accounts from QIF, OFX, QFX and QBO files, shows them for
review and light editing, and writes them as a QFX file (OFX 1.02) that
finance software imports like a download from the bank. The same
conversion runs from the command line without a window.")

include(CPack)
