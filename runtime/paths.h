// Path names, file status, opening files and temporary names.
#pragma once

#include <cstdint>

// The host's <sys/stat.h> defines st_atime and friends as macros; the status
// record below uses the plain field names.
#undef st_atime
#undef st_mtime
#undef st_ctime

namespace rt {

struct file_status {
    uint16_t st_dev;
    uint16_t st_ino;
    uint16_t st_mode;
    uint16_t st_nlink;
    uint16_t st_uid;
    uint16_t st_gid;
    uint16_t st_rdev;
    uint32_t st_size;
    uint32_t st_atime;
    uint32_t st_mtime;
    uint32_t st_ctime;
};

// st_mode bits.
enum : uint16_t {
    MODE_TYPE_MASK = 0xF000,
    MODE_REGULAR = 0x8000,
    MODE_DIRECTORY = 0x4000,
    MODE_CHAR_DEVICE = 0x2000,
    MODE_HIDDEN = 04000,   // set-user bit
    MODE_SYSTEM = 02000,   // set-group bit
    MODE_ARCHIVE = 01000,  // sticky bit
};

// open flags, as the programs pass them.
enum : int {
    OPEN_READ = 0,
    OPEN_WRITE = 1,
    OPEN_READ_WRITE = 2,
    OPEN_ACCESS_MASK = 3,
    OPEN_APPEND = 0x0008,
    OPEN_CREATE = 0x0200,
    OPEN_TRUNCATE = 0x0400,
    OPEN_EXCLUSIVE = 0x0800,
};

int stat(const char *path, file_status *record);
// Whether `path` names a directory; the error number is left as it was.
// The DOS services refuse to open a directory with "access denied": a
// program that could not open an input file asks this for the real reason.
bool is_directory(const char *path);
int fstat(int handle, file_status *record);
int chdir(const char *path);
int open(const char *path, int flags, int permissions = 0666);
int creat(const char *path, int permissions);
int unlink(const char *path);

// A newly allocated (malloc) name in the temporary directory, or null.  It
// only makes a name; create files from it with create_temporary.
char *tempnam(const char *directory, const char *prefix);

// Makes names with tempnam and creates the first that does not exist yet,
// exclusively and readable and writable by the owner only (never through an
// existing name or link).  Returns the read-write handle and stores the
// malloc'd name in *name; -1 with error_number on failure.
int create_temporary(const char *directory, const char *prefix, char **name);

// 1 when the path names a device (a directory search reports it so; on the
// host a pipe, a socket, a terminal or another device file), else 0.  Its
// status record still reads as a file.  Opening a device may wait (a pipe
// with no writer), and reading one need not end.
int is_device(const char *path);

// -1 for a path beginning with '/' or '\\', 1 for a drive prefix, else 0.
int path_kind(const char *path);
// The text after the last '/', ':' or '\\'.
const char *base_name(const char *path);
// The DOS option character, normally '/'.
char switch_character();

} // namespace rt
