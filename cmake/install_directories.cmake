# Run first by `make install`: writes to suite_directories_file the
# directories of the layout (suite_layout, relative to the prefix) and of the
# prefix itself that do not exist yet, so that `make uninstall` removes the
# ones it empties and no others.  Like install_manifest.txt, the list names
# paths without DESTDIR.
# A DESTDIR that does not exist yet is made by the install; its own
# directories are never listed, and the climb stops at the root.
set(root "${CMAKE_INSTALL_PREFIX}")
set(created)
foreach(dir ${suite_layout})
  while(NOT dir STREQUAL "" AND NOT dir STREQUAL ".")
    if(NOT EXISTS "$ENV{DESTDIR}${root}/${dir}")
      list(APPEND created "${root}/${dir}")
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
set(dir "${root}")
while(NOT EXISTS "$ENV{DESTDIR}${dir}")
  get_filename_component(parent "${dir}" DIRECTORY)
  if(parent STREQUAL dir OR parent STREQUAL "")
    break()
  endif()
  list(APPEND created "${dir}")
  set(dir "${parent}")
endwhile()
list(REMOVE_DUPLICATES created)
string(REPLACE ";" "\n" created "${created}")
file(WRITE "${suite_directories_file}" "${created}\n")
