// Placement of the suite's fixed absolute paths under ROOTDIR.
#pragma once

namespace rt {

// "/etc/passwd" becomes ROOTDIR + "/etc/passwd" when ROOTDIR is set; any
// other path comes back unchanged.  The result lives until the next call.
const char *map_root_path(const char *path);

// ROOTDIR is set: the suite works in its own tree, not in the host's places.
bool root_directory_set();

} // namespace rt
