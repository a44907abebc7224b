# The Debian package, made by CPack from the install rules (packaging/CMakeLists.txt):
#   cmake --build --preset package --target package    (README: "build the Debian package")
# Its dependencies are computed from the libraries the programs link (dpkg-shlibdeps).
set(LINSUAN_PACKAGE_MAINTAINER "Linsuan maintainers <packages@linsuan.invalid>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME linsuan)
set(CPACK_PACKAGE_VERSION ${LINSUAN_PROGRAM_VERSION})
set(CPACK_PACKAGE_VENDOR "Linsuan")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "storm-intensity formulas and rain-water design for Chinese drainage designers")
set(CPACK_PACKAGE_DESCRIPTION
    "霖算 (Linsuan) carries the storm-intensity formulas of Chinese provinces and cities with\n\
their sources, areas and conditions, and computes the rainfall intensity for a return period\n\
and a duration. From it, it computes the design rain flow of a roof or an outdoor catchment and\n\
sizes the pipes or ditches, writing every step into a calculation text; it designs an outdoor\n\
rain-water pipe chain segment by segment, and draws intensity tables, curves and design storms.\n\
\n\
The package holds the window (linsuan) and the command-line program (linsuan-cli).")
set(CPACK_PACKAGE_CONTACT "${LINSUAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LINSUAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Chinese font and Qt's own Chinese texts; it runs without them, less well.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${LINSUAN_WEB_ADDRESS}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
