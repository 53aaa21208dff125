// The user's login name (LOGNAME), read once.  Owned by the core.
#pragma once

namespace mail {

// LOGNAME; when it is not set, "mail: you must set \"LOGNAME\" to use mail\n"
// on standard error and the program ends with status 1.
const char *login_name();

} // namespace mail
