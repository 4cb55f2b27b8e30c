# Installation and the Debian package.
#
#   cmake --install build --prefix PREFIX   puts under PREFIX:
#     bin/murnaghan-fit                      the program
#     bin/murnaghan-fit-plot                 scripts/plot-results, its picture
#     bin/murnaghan-fit-summary              the table of many results files
#     bin/murnaghan-fit-compare              the measures between two tables of results
#     bin/murnaghan-fit-transition           the pressures of transitions between phases
#     bin/murnaghan-fit-qha                  thermal properties, quasi-harmonic
#     lib/python3/dist-packages/murnaghan_fit.*.so   the Python module, when
#                                            it is built (under /usr; under
#                                            ~/.local lib/python3.X/site-packages,
#                                            elsewhere lib/python3.X/dist-packages)
#     share/man/man1/murnaghan-fit.1.gz      the manual pages
#     share/man/man1/murnaghan-fit-plot.1.gz
#     share/man/man1/murnaghan-fit-summary.1.gz
#     share/man/man1/murnaghan-fit-compare.1.gz
#     share/man/man1/murnaghan-fit-transition.1.gz
#     share/man/man1/murnaghan-fit-qha.1.gz
#     share/doc/murnaghan-fit/README.md.gz, docs/pd_fcc.png (its picture),
#       python.md.gz (the Python module's manual),
#       docs/usage.md.gz, docs/fitting.md.gz, docs/tools.md.gz,
#       docs/installing.md.gz, docs/development.md.gz (the pages it links),
#       examples/pd_fcc.dat (its example), examples/al_fcc.dat, examples/pv/mgo.dat,
#       copyright (the licences: the program's and MINPACK's),
#       changelog.gz
#   cd build && cpack -G DEB                 builds murnaghan-fit_VERSION_ARCH.deb
#                                            (scripts/check-deb builds and checks it)
#
# Documents are laid out as Debian's policy asks, for the package and for a
# plain installation alike: those larger than 4 kB and the changelog
# compressed with gzip -9n (-n leaves the time stamp out, so the same text
# gives the same bytes), the copyright file as it is.
include(GNUInstallDirs)

install(TARGETS murnaghan-fit murnaghan-fit-summary murnaghan-fit-compare murnaghan-fit-transition murnaghan-fit-qha RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program also loses the compiler's notes (.comment), as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program murnaghan-fit murnaghan-fit-summary murnaghan-fit-compare murnaghan-fit-transition murnaghan-fit-qha)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(PROGRAMS scripts/plot-results DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME murnaghan-fit-plot)

# The manual pages, the README and the changelog, compressed.
set(MURNAGHAN_COMPRESSED "")
function(murnaghan_compressed source name)
  set(gz "${CMAKE_BINARY_DIR}/compressed/${name}.gz")
  get_filename_component(folder "${CMAKE_BINARY_DIR}/compressed/${name}" DIRECTORY)
  add_custom_command(OUTPUT "${gz}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${CMAKE_BINARY_DIR}/compressed/${name}"
    COMMAND gzip -9nf "${CMAKE_BINARY_DIR}/compressed/${name}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(MURNAGHAN_COMPRESSED ${MURNAGHAN_COMPRESSED} "${gz}" PARENT_SCOPE)
endfunction()
murnaghan_compressed("${PROJECT_SOURCE_DIR}/doc/murnaghan-fit.1" murnaghan-fit.1)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/doc/murnaghan-fit-plot.1" murnaghan-fit-plot.1)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/doc/murnaghan-fit-summary.1" murnaghan-fit-summary.1)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/doc/murnaghan-fit-compare.1" murnaghan-fit-compare.1)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/doc/murnaghan-fit-transition.1" murnaghan-fit-transition.1)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/doc/murnaghan-fit-qha.1" murnaghan-fit-qha.1)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/README.md" README.md)
murnaghan_compressed("${PROJECT_SOURCE_DIR}/docs/python.md" python.md)
# The pages the README links, kept under docs/ as in the source.
set(MURNAGHAN_PAGES usage fitting tools installing development)
foreach(page ${MURNAGHAN_PAGES})
  murnaghan_compressed("${PROJECT_SOURCE_DIR}/docs/${page}.md" docs/${page}.md)
endforeach()
murnaghan_compressed("${PROJECT_SOURCE_DIR}/cmake/debian/changelog" changelog)
add_custom_target(compressed_documents ALL DEPENDS ${MURNAGHAN_COMPRESSED})
install(FILES "${CMAKE_BINARY_DIR}/compressed/murnaghan-fit.1.gz" "${CMAKE_BINARY_DIR}/compressed/murnaghan-fit-plot.1.gz"
              "${CMAKE_BINARY_DIR}/compressed/murnaghan-fit-summary.1.gz"
              "${CMAKE_BINARY_DIR}/compressed/murnaghan-fit-compare.1.gz"
              "${CMAKE_BINARY_DIR}/compressed/murnaghan-fit-transition.1.gz"
              "${CMAKE_BINARY_DIR}/compressed/murnaghan-fit-qha.1.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES "${CMAKE_BINARY_DIR}/compressed/README.md.gz" "${CMAKE_BINARY_DIR}/compressed/changelog.gz"
              "${CMAKE_BINARY_DIR}/compressed/python.md.gz"
              cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/pd_fcc.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
foreach(page ${MURNAGHAN_PAGES})
  install(FILES "${CMAKE_BINARY_DIR}/compressed/docs/${page}.md.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
endforeach()
install(FILES examples/pd_fcc.dat examples/al_fcc.dat DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES examples/pv/mgo.dat DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/pv)

# The Debian package. Its library dependencies are read off the binary by
# dpkg-shlibdeps, so they are always those the program links; the plot
# script's awk is always there (Debian's awk is essential, and a package
# does not name it), and gnuplot with the pngcairo terminal is recommended
# (the program itself runs without it). The package is native: this project
# makes it itself, so its one changelog is changelog.gz.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murnaghan-fit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The maintainer is a role, the project's maintainers, at the address the
# project's commits bear; the changelog and the copyright file name it too.
set(CPACK_PACKAGE_CONTACT "murnaghan-fit maintainers <maintainers@users.noreply.c-seed-58dcebd7.example>")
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
the standard errors of the fitted parameters and flags for doubtful fits.
murnaghan-fit-compare compares two tables of fitted results, system by
system, with the measures of code-verification studies (Delta, Delta1,
epsilon, nu).
murnaghan-fit-transition finds the pressures at which one crystal
structure gives way to another, from the results files of several, with
the standard error of each pressure and a picture of the enthalpies.
murnaghan-fit-qha gives thermal properties under the quasi-harmonic
approximation (V, G, B_T with their errors, the thermal expansion, Cp, the
Grueneisen parameter) from phonopy's e-v.dat and thermal_properties.yaml.

The Python module murnaghan_fit (for Debian's python3, with numpy) gives
the same fits from numpy arrays, many curves at once on every core, and
a stand-in for ASE's EquationOfState class.

This product includes software developed by the University of Chicago, as
Operator of Argonne National Laboratory: the program links MINPACK.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module is for one version of Debian's python3, which the
# package then depends on; numpy is what it takes its arrays from.
if(MURNAGHAN_PYTHON_MODULE)
  string(REPLACE "." ";" python_version "${MURNAGHAN_PYTHON_VERSION}")
  list(GET python_version 1 python_minor)
  math(EXPR python_next "${python_minor} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= ${MURNAGHAN_PYTHON_VERSION}~), python3 (<< 3.${python_next})")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot, python3-numpy")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/build-.*/;/\\\\.git/")
include(CPack)
