// The host's own places for mail and temporary files, where a program on
// this machine uses them in place of the DOS places the Parts name (the
// mail spool for "/usr/mail", the mail transport where DOS has none, the
// host's /tmp).  Null where the image has none (DOS) or the place is not
// there.
#pragma once

#include "runtime/dos.h"

namespace rt {

inline const char *host_place_path(dos::host_place which) { return dos::image().host_place_path(which); }

} // namespace rt
