# Installation and the Debian package.
#
#   cmake --install build --prefix PREFIX   puts under PREFIX:
#     bin/murnaghan-fit                      the program
#     bin/murnaghan-fit-plot                 scripts/plot-results, its picture
#     bin/murnaghan-fit-summary              the table of many results files
#     share/man/man1/murnaghan-fit.1.gz      the manual pages
#     share/man/man1/murnaghan-fit-plot.1.gz
#     share/man/man1/murnaghan-fit-summary.1.gz
#     share/doc/murnaghan-fit/README.md, docs/pd_fcc.png (its picture),
#       examples/pd_fcc.dat (its example), examples/al_fcc.dat
#   cd build && cpack -G DEB                 builds murnaghan-fit_VERSION_ARCH.deb
#                                            (scripts/check-deb builds and checks it)
include(GNUInstallDirs)

install(TARGETS murnaghan-fit murnaghan-fit-summary RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS scripts/plot-results DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME murnaghan-fit-plot)

# Manual pages are installed compressed, as Debian keeps them; -n leaves the
# time stamp out, so the same page gives the same bytes.
set(MURNAGHAN_PAGES "")
foreach(page murnaghan-fit murnaghan-fit-plot murnaghan-fit-summary)
  set(gz "${CMAKE_BINARY_DIR}/man/${page}.1.gz")
  add_custom_command(OUTPUT "${gz}"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/doc/${page}.1" "${CMAKE_BINARY_DIR}/man/${page}.1"
    COMMAND gzip -9nf "${CMAKE_BINARY_DIR}/man/${page}.1"
    DEPENDS "${PROJECT_SOURCE_DIR}/doc/${page}.1"
    COMMENT "Compressing the manual page ${page}.1"
    VERBATIM)
  list(APPEND MURNAGHAN_PAGES "${gz}")
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${MURNAGHAN_PAGES})
install(FILES ${MURNAGHAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/pd_fcc.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/pd_fcc.dat examples/al_fcc.dat DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package. Its library dependencies are read off the binary by
# dpkg-shlibdeps, so they are always those the program links; the plot
# script needs an awk, and gnuplot with the pngcairo terminal is recommended
# (the program itself runs without it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murnaghan-fit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "murnaghan-fit developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fit the Murnaghan equation of state to energy-volume data")
# The long description; CPack puts the summary line before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"murnaghan-fit reads total energies computed at several unit cell volumes
(cubic angstrom, electronvolt), fits the Murnaghan equation of state to
them by Levenberg-Marquardt least squares, and writes one results file:
the equilibrium volume, minimum energy, bulk modulus and its pressure
derivative, the residual of every point, and the fitted energy, pressure
and enthalpy across the range of the data.

murnaghan-fit-plot draws a results file as a PNG picture with gnuplot.
murnaghan-fit-summary tabulates many results files as TSV or JSON, with
the standard errors of the fitted parameters and flags for doubtful fits.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mawk | awk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/build-.*/;/\\\\.git/")
include(CPack)
