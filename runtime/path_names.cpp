// Kinds and parts of path names.
#include "runtime/dos.h"
#include "runtime/paths.h"

namespace rt {

int path_kind(const char *path) {
    if (path[0] == '/' || path[0] == '\\')
        return -1;
    // Testing path[0] first keeps path[1] from being read past the terminator; an empty path gives
    // 0.
    return path[0] != '\0' && path[1] == ':' ? 1 : 0;
}

const char *base_name(const char *path) {
    const char *base = path;
    // A trailing separator leaves base on the terminator, so "C:dir/" gives an empty text, not
    // "dir".
    for (const char *at = path; *at; ++at)
        if (*at == '/' || *at == ':' || *at == '\\')
            base = at + 1;
    return base;
}

char switch_character() { return dos::image().switch_character(); }

} // namespace rt
