# Run by cpack once the installation is in its staging folder: what only the package needs.
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

# The programs stripped as Debian strips those of its own packages (dh_strip): of the symbols
# they do not need to run and of the compilers' notes.
file(GLOB programs ${staging}/bin/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_TQ_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "finish.cmake: could not strip ${program}")
  endif()
  # A program that links the late library outright names it, dpkg-shlibdeps sees it and writes
  # its dependency itself, so the one written for it here would only say the same twice.
  execute_process(COMMAND ${CPACK_TQ_READELF} --dynamic ${program} OUTPUT_VARIABLE dynamic)
  string(REPLACE "." "\\." soname "${CPACK_TQ_LATE_SONAME}")
  if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${soname}\\]")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  endif()
endforeach()

# What lintian is told about the package's files; an installation into a prefix has no use for it.
# (Copied, not installed: an install here would go below DESTDIR once more.)
file(MAKE_DIRECTORY ${staging}/share/lintian/overrides)
file(COPY_FILE ${CPACK_TQ_LINTIAN_OVERRIDES} ${staging}/share/lintian/overrides/tallyquill)
