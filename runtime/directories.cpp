// Changing the current directory, and with a drive prefix the current drive.
#include <cctype>
#include <string>

#include "runtime/dos.h"
#include "runtime/paths.h"

namespace rt {

int chdir(const char *path) {
    const dos::services &dos = dos::image();
    std::string changed;
    int drive = -1;
    if (path[0] != '\0' && path[1] == ':') {
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        if (path[2] != '/' && path[2] != '\\') {
            // A drive-relative path is taken from that drive's root.
            changed = std::string(1, path[0]) + ":/" + (path + 2);
            path = changed.c_str();
        }
    }
    if (dos::check(dos.change_directory(path)) < 0)
        return -1;
    if (drive >= 0 && dos::check(dos.select_drive(drive)) < 0)
        return -1;
    return 0;
}

} // namespace rt
