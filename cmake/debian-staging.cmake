# Run by CPack on the package's staging tree before it is packed: Debian wants
# manual pages and the changelog compressed with gzip -9n (no name, no time, so
# that the package builds the same twice), and the program and its module
# stripped also of the compiler's .comment and .note sections, which strip
# keeps.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

function(talno_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB pages ${root}/${CPACK_TALNO_MANDIR}/man*/*)
foreach(page ${pages})
  talno_gzip(${page})
endforeach()
file(COPY_FILE ${CPACK_TALNO_CHANGELOG}
     ${root}/${CPACK_TALNO_DOCDIR}/changelog)
talno_gzip(${root}/${CPACK_TALNO_DOCDIR}/changelog)

foreach(binary ${CPACK_TALNO_BINDIR}/talno ${CPACK_TALNO_PAPER_MODULE})
  execute_process(COMMAND ${CPACK_TALNO_OBJCOPY} --remove-section=.comment
                          --remove-section=.note ${root}/${binary}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy on ${binary} failed")
  endif()
endforeach()
