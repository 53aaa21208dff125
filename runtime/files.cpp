// Opening, creating and removing files with Unix flags and permission bits.
#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/paths.h"

namespace rt {

namespace {

int attributes_from_permissions(int permissions) {
    int attributes = 0;
    if ((permissions & 0222) == 0)
        attributes |= dos::ATTR_READ_ONLY;
    if (permissions & MODE_HIDDEN)
        attributes |= dos::ATTR_HIDDEN;
    if (permissions & MODE_SYSTEM)
        attributes |= dos::ATTR_SYSTEM;
    if (permissions & MODE_ARCHIVE)
        attributes |= dos::ATTR_ARCHIVE;
    return attributes;
}

} // namespace

int creat(const char *path, int permissions) {
    return static_cast<int>(dos::check(dos::image().create(path, attributes_from_permissions(permissions))));
}

int open(const char *path, int flags, int permissions) {
    const dos::services &dos = dos::image();
    long handle = dos.open(path, flags & OPEN_ACCESS_MASK);
    if (handle >= 0) {
        if ((flags & OPEN_CREATE) && (flags & OPEN_EXCLUSIVE)) {
            dos.close(static_cast<int>(handle));
            error_number = E_EXISTS;
            return -1;
        }
        if (flags & OPEN_TRUNCATE) {
            dos.seek(static_cast<int>(handle), 0, 0);
            dos.write(static_cast<int>(handle), "", 0);
        }
    } else if (flags & OPEN_CREATE) {
        handle = creat(path, permissions);
    } else {
        handle = dos::fail(handle);
    }
    // Appending positions once at the end; later writes are not moved there.
    if (handle >= 0 && (flags & OPEN_APPEND))
        dos.seek(static_cast<int>(handle), 0, 2);
    return static_cast<int>(handle);
}

// Attributes are cleared first, so read-only files can be removed too.
int unlink(const char *path) {
    const dos::services &dos = dos::image();
    dos.set_attributes(path, 0);
    return static_cast<int>(dos::check(dos.remove(path)));
}

} // namespace rt
