# Run by CPack before it makes the package (CPACK_PRE_BUILD_SCRIPTS), with the
# variables packaging/package.cmake set.

# A Debian system updates the C and C++ libraries for every program at once, so the
# package's programs link them as shared libraries; the static link of the default
# build is for programs run from the build tree.
if(CPACK_BVXC_STATIC_LINK)
  message(FATAL_ERROR "The package holds programs linked with the system's shared "
                      "libraries: make it from a build of its own configured with "
                      "-DBVXC_STATIC=OFF, as the README shows")
endif()

file(STRINGS ${CPACK_BVXC_CHANGELOG} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^bvxc \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "The latest entry of ${CPACK_BVXC_CHANGELOG} is not for version "
                      "${CPACK_PACKAGE_VERSION}: add one that says what changed")
endif()
