# Where `make install` puts the suite.
#
# Every program and every manual page goes into a directory of the suite's
# own, PREFIX/lib/dosix/bin and PREFIX/lib/dosix/share/man/man1, so that
# installing never replaces a command the system already has: the DOS rules
# of `test` would otherwise reach every script, `find -exec test` and `xargs`.
# PREFIX/bin and PREFIX/share/man/man1 receive relative links to the programs
# and pages whose names are not standard commands; with SUITE_INSTALL_ALL_IN_BIN
# every program is linked there.  A user who wants the suite's `test` in one
# shell puts PREFIX/lib/dosix/bin first on PATH (man finds the pages beside it).
#
# The links are made in the build tree at configure time and installed as
# files, so install_manifest.txt lists every path `make install` wrote.
# A link is installed only where nothing is yet, or where the same link is
# (a previous install's): a file or another link of the user's stays, and
# the install says it skipped that name.  The suite's own directory belongs
# to the suite: a new install replaces the programs and pages there.  The
# last step records what each installed path is (a link's target, a file's
# checksum) in install_record.txt, and `make uninstall` (cmake/uninstall.sh)
# removes only the paths that are still what was installed.

set(SUITE_HOME lib/dosix)
set(SUITE_HOME_BIN ${SUITE_HOME}/bin)
set(SUITE_HOME_MAN ${SUITE_HOME}/share/man/man1)

# Names of the suite's programs that the system also has as commands.  (A
# text, not a CMake list: an unbalanced "[" stops a list from splitting.)
set(SUITE_STANDARD_COMMANDS " test [ uncompress mail rmail ")

option(SUITE_INSTALL_ALL_IN_BIN "Link every program into PREFIX/bin, standard command names too" OFF)

set(suite_link_dir ${CMAKE_BINARY_DIR}/install-links)

# The first install step: write down which directories of the layout do not
# exist yet, so that uninstalling removes those it emptied and no others.
install(CODE "set(suite_layout ${SUITE_HOME_BIN} ${SUITE_HOME_MAN} bin share/man/man1)
set(suite_directories_file \"${CMAKE_BINARY_DIR}/install_directories.txt\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_directories.cmake)
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_links.cmake)

# suite_command_is_linked(name out): whether PREFIX/bin gets a link for name.
function(suite_command_is_linked name out)
  string(FIND "${SUITE_STANDARD_COMMANDS}" " ${name} " standard)
  if(SUITE_INSTALL_ALL_IN_BIN OR standard EQUAL -1)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# suite_install_link(dir name target): installs a relative symbolic link
# dir/name -> target (dir relative to PREFIX).  Named parameters, not a
# parsed argument list, because a name may be "[".
# With a guard_dir, the link is also skipped when guard_dir/name is taken by
# something of the user's (the page of a command whose link was skipped).
function(suite_install_link dir name target)
  file(MAKE_DIRECTORY ${suite_link_dir}/${dir})
  file(CREATE_LINK ${target} "${suite_link_dir}/${dir}/${name}" SYMBOLIC)
  install(CODE "suite_install_free_link(\"${dir}\" \"${name}\" \"${suite_link_dir}\" \"${ARGV3}\" \"${ARGV4}\")")
endfunction()

# suite_install_command(name): the link PREFIX/bin/name to the suite's copy,
# unless name is a standard command.
function(suite_install_command name)
  suite_command_is_linked("${name}" linked)
  if(linked)
    suite_install_link(bin "${name}" "../${SUITE_HOME_BIN}/${name}")
  endif()
endfunction()

# suite_install_program(target command): the program itself, stripped by
# `make install`, and its link.
function(suite_install_program target command)
  install(TARGETS ${target} RUNTIME DESTINATION ${SUITE_HOME_BIN})
  suite_install_command(${command})
  set_property(GLOBAL APPEND PROPERTY SUITE_COMMANDS ${command})
endfunction()

# suite_install_alias(alias command): a second name of a program (`[` for
# test), documented by the command's page.  Aliases stay out of the
# SUITE_COMMANDS list, which man/ walks, because "[" cannot be a list item.
function(suite_install_alias alias command)
  suite_install_link(${SUITE_HOME_BIN} "${alias}" ${command})
  suite_install_command("${alias}")
  suite_install_page("${alias}" ${CMAKE_SOURCE_DIR}/man/${command}.1)
endfunction()

# suite_install_page(command page_file): the manual page of a command, as the
# file itself (named command.1) or as a link to the page that documents it.
function(suite_install_page command page_file)
  get_filename_component(page_name ${page_file} NAME)
  if(page_name STREQUAL "${command}.1")
    install(FILES ${page_file} DESTINATION ${SUITE_HOME_MAN})
  else()
    suite_install_link(${SUITE_HOME_MAN} "${command}.1" ${page_name})
  endif()
  suite_command_is_linked("${command}" linked)
  if(linked)
    suite_install_link(share/man/man1 "${command}.1" "../../../${SUITE_HOME_MAN}/${command}.1" bin "${command}")
  endif()
endfunction()

# suite_install_finish(): the last install step, the record of what each
# installed path is, for `make uninstall`.
function(suite_install_finish)
  install(CODE "string(REPLACE \";\" \"\\n\" suite_installed \"\${CMAKE_INSTALL_MANIFEST_FILES}\")
file(WRITE \"${CMAKE_BINARY_DIR}/install_paths.txt\" \"\${suite_installed}\\n\")
execute_process(COMMAND bash \"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/install_record.sh\"
                        \"${CMAKE_BINARY_DIR}/install_paths.txt\" \"${CMAKE_BINARY_DIR}/install_record.txt\"
                RESULT_VARIABLE suite_record_status)
file(REMOVE \"${CMAKE_BINARY_DIR}/install_paths.txt\")
if(NOT suite_record_status EQUAL 0)
  message(FATAL_ERROR \"cannot record what was installed in ${CMAKE_BINARY_DIR}/install_record.txt\")
endif()")
endfunction()
