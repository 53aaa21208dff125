// Telling regular files from directories, devices and pipes, without
// opening them (opening a pipe waits for its writer).
#include "mail/regular_files.h"

#include <cstdio>

#include "runtime/paths.h"

namespace mail {

namespace {

enum class file_kind { missing, regular, directory, device };

file_kind kind_of(const char *path) {
    rt::file_status status;
    // Any stat failure counts as missing, not only an absent path, and both functions below then
    // let the path through.
    if (rt::stat(path, &status) != 0)
        return file_kind::missing;
    if ((status.st_mode & rt::MODE_TYPE_MASK) == rt::MODE_DIRECTORY)
        return file_kind::directory;
    // The second test is reached only when the mode says regular; a path that rt::is_device
    // recognises still counts as a device.
    if ((status.st_mode & rt::MODE_TYPE_MASK) != rt::MODE_REGULAR || rt::is_device(path))
        return file_kind::device;
    return file_kind::regular;
}

} // namespace

bool is_other_than_file(const char *path) {
    file_kind kind = kind_of(path);
    return kind == file_kind::directory || kind == file_kind::device;
}

// `kind` is only the caller's noun for the message, such as "mail file" from read_mode; it has no
// part in the test.
bool refuse_other_than_file(const char *path, const char *kind) {
    switch (kind_of(path)) {
    case file_kind::directory:
        std::printf("\"%s\" is a directory, not a %s\n", path, kind);
        return true;
    case file_kind::device:
        std::printf("\"%s\" is a device or a pipe, not a %s\n", path, kind);
        return true;
    default:
        return false;
    }
}

} // namespace mail
