// The summary that ~? prints.  Owned by the sending side.
#pragma once

namespace mail {

extern const char ESCAPE_HELP_TEXT[];

} // namespace mail
