// The naming rules pathlint checks a file name against.
#pragma once

namespace pathlint {

struct rules {
    bool dos = false;              // -d: DOS 8.3 names instead of POSIX portable names
    bool long_components = false;  // -m: POSIX components of up to 14 characters
    bool path = false;             // -p: separators (and a DOS drive prefix) allowed
    bool any_characters = false;   // -s: characters are not checked
};

// Exit statuses: the verdict on a name, and the command-line error.
enum verdict : int {
    NAME_VALID = 0,
    NAME_TOO_LONG_OR_SEPARATOR = 1,
    NAME_BAD_COMPONENT = 2,
    COMMAND_LINE_ERROR = 3,
    NAME_BAD_CHARACTER = 4,
};

// The verdict on `name` under `r`; only the text is examined.
verdict check_name(const char *name, const rules &r);

} // namespace pathlint
