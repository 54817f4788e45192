# Manual pages, made at build time from what `freight ... --help` prints, so the help and the
# pages cannot disagree: freight(1) and one page per subcommand.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(FREIGHT_MAN_COMMANDS view report pick codes db "db init" "db demo" contracts)
set(freight_man_dir ${CMAKE_BINARY_DIR}/man/man1)
set(freight_man_pages ${freight_man_dir}/freight.1)
foreach(c ${FREIGHT_MAN_COMMANDS})
  string(REPLACE " " "-" page "freight-${c}")
  list(APPEND freight_man_pages ${freight_man_dir}/${page}.1)
endforeach()
set(freight_manpage_tool ${CMAKE_SOURCE_DIR}/tools/manpages/manpage.py)
add_custom_command(
  OUTPUT ${freight_man_pages}
  # The sanitizer build's leak checker has nothing to say about a help text.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          ${Python3_EXECUTABLE} ${freight_manpage_tool} --freight $<TARGET_FILE:freight> --out ${freight_man_dir}
          --version ${PROJECT_VERSION} -- "" ${FREIGHT_MAN_COMMANDS}
  DEPENDS freight ${freight_manpage_tool}
  COMMENT "Writing the manual pages from freight --help"
  VERBATIM)
add_custom_target(freight_man_pages ALL DEPENDS ${freight_man_pages})
install(FILES ${freight_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
