# The Debian package of the programs: `cmake --build BUILD --target package` writes
# BUILD/bvxc_VERSION_ARCH.deb holding what `cmake --install` installs under /usr.
# bvxc_program installs each program and its manual page; this file the rest.

# The user manual, the examples (their sources, Makefile and project file, not the
# outputs a build in the source tree leaves beside them) and the editor support, as
# documents.
install(FILES docs/language.md DESTINATION share/doc/bvxc)
install(DIRECTORY examples/ DESTINATION share/doc/bvxc/examples
        FILES_MATCHING PATTERN "*.txt" PATTERN "Makefile" PATTERN "bvxc.project")
install(DIRECTORY editors/ DESTINATION share/doc/bvxc/editors)
# Vim's files also as an optional package of Vim's own, which nobody gets unasked:
# `packadd! bvxc` in a vimrc turns it on.
install(DIRECTORY editors/vim/ DESTINATION share/vim/vimfiles/pack/dist-bundle/opt/bvxc)
install(FILES packaging/copyright DESTINATION share/doc/bvxc)
bvxc_compressed(packaging/changelog changelog)
install(FILES ${changelog} DESTINATION share/doc/bvxc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bvxc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The bvxc developers")
set(CPACK_PACKAGE_CONTACT "The bvxc developers <bvxc@localhost.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "compiler of sound effects and music for the Brevoxa sound driver")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/description)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Checked before the package is made: the programs linked with the system's shared
# libraries, and the changelog's latest entry for this version.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_package.cmake)
set(CPACK_BVXC_STATIC_LINK ${BVXC_STATIC_LINK})
set(CPACK_BVXC_CHANGELOG ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
include(CPack)
