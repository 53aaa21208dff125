// The help text of `?` and `help`, a format taking the program name.
// Owned by the informational commands.
#pragma once

namespace mail {

extern const char HELP_FORMAT[];

} // namespace mail
