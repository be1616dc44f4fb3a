# What is installed besides the package directory (which tk/ installs), and
# the Debian package that CPack makes of it all:
#   cmake --install build            under CMAKE_INSTALL_PREFIX
#   cd build && cpack -G DEB         vurdex_5.1.0_amd64.deb, for /usr
include(GNUInstallDirs)

install(TARGETS vxmread RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, compressed as man-db reads them, so that `man vxframe`
# works once installed.
set(VX_MAN_PAGES vurdex.n vxframe.n matrix.n vxmread.1)
set(VX_MAN_FILES)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
foreach(page ${VX_MAN_PAGES})
  set(src ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND gzip -9n < ${src} > ${out}
    DEPENDS ${src})
  list(APPEND VX_MAN_FILES ${out})
  string(REGEX REPLACE "^.*\\.([^.]+)$" "\\1" section ${page})
  string(SUBSTRING ${section} 0 1 section)
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(vurdex_man ALL DEPENDS ${VX_MAN_FILES})

# The reference pages and the gallery, readable without the sources.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vurdex)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vurdex
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "man" EXCLUDE)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vurdex/examples
  FILES_MATCHING PATTERN "*.tcl")

# ---- The Debian package ----

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vurdex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vurdexter developers <vurdexter@example.org>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scientific plotting library for Tcl/Tk")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tcl/Tk extension for scientific plots: graphs with labelled axes, error\nbars, markers, text with Greek letters, fills and hatches, histograms,\ncontour and shade plots and world maps, drawn in a zoomable Tk widget and\nwritten as PostScript, PDF, SVG, PNG or its own metafile.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link (X, cairo, libpng, the C++ runtime) come
# from dpkg-shlibdeps; Tcl and Tk are reached through their stub tables, so
# they are named here: the package runs in their wish.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Outline text needs a font to draw with: the DejaVu faces are what the
# generic sans and serif families find.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "tcl${VX_TCL_VERSION} (>= ${VX_TCL_VERSION}.0), tk${VX_TCL_VERSION} (>= ${VX_TCL_VERSION}.0), fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-lmodern")
set(CPACK_SOURCE_IGNORE_FILES "/build/;/build-asan/;/\\\\.git/")
include(CPack)
