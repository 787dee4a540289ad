# Run by CPack on the package's staging tree before the .deb is made
# (CPACK_PRE_BUILD_SCRIPTS): does to the tree what Debian's packaging helpers
# do to every package. The programs lose their symbol tables and the
# .comment and .note sections (dh_strip); the manual pages and the changelog
# are compressed with gzip -9n, so without a name or a time stamp (dh_compress).
# The prefix install (cmake --install) stays as built.
set(tree "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${tree}/usr/bin")
  message(FATAL_ERROR "no usr/bin in the staging tree ${tree}")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()

file(GLOB programs "${tree}/usr/bin/*")
foreach(program IN LISTS programs)
  run("${CPACK_JOIN_STRIP}" --remove-section=.comment --remove-section=.note "${program}")
endforeach()

file(GLOB pages "${tree}/usr/share/man/man1/*.1")
foreach(page IN LISTS pages ITEMS "${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}/changelog")
  run(gzip -9nf "${page}")
endforeach()
