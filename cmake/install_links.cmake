# Run early by `make install`: defines how each of the suite's links is
# installed.  The links were made in the build tree (link_dir) at configure
# time.

# suite_link_is_ours(dir name link_dir out): whether PREFIX/dir/name is
# free for the suite's link dir/name: absent, or already that same link.
function(suite_link_is_ours dir name link_dir out)
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${dir}/${name}")
  set(${out} TRUE PARENT_SCOPE)
  if(NOT EXISTS "${destination}" AND NOT IS_SYMLINK "${destination}")
    return()
  endif()
  if(IS_SYMLINK "${destination}")
    file(READ_SYMLINK "${destination}" theirs)
    file(READ_SYMLINK "${link_dir}/${dir}/${name}" ours)
    if(theirs STREQUAL ours)
      return()
    endif()
  endif()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# suite_install_free_link(dir name link_dir guard_dir guard_name): installs
# the link dir/name unless PREFIX/dir/name holds something the suite did not
# put there, or (with a guard) PREFIX/guard_dir/guard_name does: the page of
# a command whose own link was skipped would describe the user's command.
function(suite_install_free_link dir name link_dir guard_dir guard_name)
  set(shown "${CMAKE_INSTALL_PREFIX}/${dir}/${name}")
  suite_link_is_ours("${dir}" "${name}" "${link_dir}" free)
  if(NOT free)
    message(NOTICE "-- Skipping: $ENV{DESTDIR}${shown} (already there, not installed by this suite; left as it is)")
    return()
  endif()
  if(NOT guard_dir STREQUAL "")
    suite_link_is_ours("${guard_dir}" "${guard_name}" "${link_dir}" free)
    if(NOT free)
      message(NOTICE "-- Skipping: $ENV{DESTDIR}${shown} (${CMAKE_INSTALL_PREFIX}/${guard_dir}/${guard_name} is not the suite's)")
      return()
    endif()
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${dir}" TYPE FILE FILES "${link_dir}/${dir}/${name}")
  # file(INSTALL) lists the path in this function's scope only.
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
