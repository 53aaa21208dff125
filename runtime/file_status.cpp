// File status records from DOS directory entries, attributes and handles.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/dos_time.h"
#include "runtime/errors.h"
#include "runtime/paths.h"

namespace rt {

namespace {

// Builds file status records from the DOS services of the image in use. stat searches for a
// directory entry by path and, when there is none, lets changes_into find out whether the path is
// a directory; fstat asks the open handle for its device information, size and date instead.
// Failures are left in the shared error_number, which is_directory restores because it only asks a
// question.
bool is_separator(char c) { return c == '/' || c == '\\'; }
bool has_drive(const char *path) { return path[0] != '\0' && path[1] == ':'; }

void set_times(file_status *record, uint32_t seconds) {
    record->st_atime = record->st_mtime = record->st_ctime = seconds;
}

void fill_from_entry(file_status *record, const dos::directory_entry &entry) {
    // A fixed number, as is the 2 that stat gives a directory found without an entry, so st_ino
    // cannot tell two files apart.
    record->st_ino = 3;
    record->st_size = entry.size;
    // Read-only takes away the write bits alone: such a directory gets 0555 with MODE_DIRECTORY.
    uint16_t mode = (entry.attributes & dos::ATTR_READ_ONLY) ? 0555 : 0777;
    mode |= (entry.attributes & dos::ATTR_DIRECTORY) ? MODE_DIRECTORY : MODE_REGULAR;
    if (entry.attributes & dos::ATTR_SYSTEM)
        mode |= MODE_SYSTEM;
    if (entry.attributes & dos::ATTR_HIDDEN)
        mode |= MODE_HIDDEN;
    if (entry.attributes & dos::ATTR_ARCHIVE)
        mode |= MODE_ARCHIVE;
    record->st_mode = mode;
    set_times(record, calendar::seconds_from_dos(entry.date, entry.time));
}

// A directory that a search cannot find (a drive root, a name ending in a
// separator) is one that the current directory can be changed into.
bool changes_into(const char *path) {
    const dos::services &dos = dos::image();
    int remembered = error_number;
    char drive_root[4];
    if (has_drive(path) && path[2] == '\0') {
        // On DOS a bare "c:" means the current directory of that drive, so the slash is added to
        // test the root. Three characters and the NUL fill the buffer.
        std::snprintf(drive_root, sizeof drive_root, "%c:/", path[0]);
        path = drive_root;
    }
    // The services count drives from 1 for A, with 0 for the current one: "c:/x" gives 3, and the
    // letter below is 'a' + 2.
    int drive = has_drive(path) ? std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1 : 0;
    char saved[4100];
    int letter = drive ? drive - 1 : dos.current_drive();
    saved[0] = static_cast<char>('a' + letter);
    saved[1] = ':';
    saved[2] = '/';
    // The way back must be known before the directory is changed; without it the answer is no and
    // nothing is touched.
    if (dos.current_directory(drive, saved + 3, sizeof saved - 3) < 0)
        return false;
    if (dos.change_directory(path) < 0) {
        error_number = remembered;
        return false;
    }
    // The test really moves the process, so the saved full path, drive included, takes it back.
    dos.change_directory(saved);
    return true;
}

} // namespace

int stat(const char *path, file_status *record) {
    const dos::services &dos = dos::image();
    // find_first accepts patterns, so "*.c" would otherwise return the status of whichever file
    // matched first.
    if (std::strpbrk(path, "?*") != nullptr) {
        error_number = E_FILE_NOT_FOUND;
        return -1;
    }
    if (path[0] == '.' && is_separator(path[1]))
        path += 2;
    std::memset(record, 0, sizeof *record);     // also the times a directory test leaves unset
    bool current_directory;
    int drive;
    if (has_drive(path)) {
        drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1;
        current_directory = std::strcmp(path + 2, ".") == 0;
    } else {
        drive = dos.current_drive() + 1;
        current_directory = std::strcmp(path, ".") == 0;
    }
    char canonical[4100];
    // The canonical name can lie on another drive than the path says; "D:/X" gives device 4. A
    // name that does not begin with a capital letter leaves the drive worked out above.
    bool named = dos.canonical_name(path, canonical, sizeof canonical) >= 0 && std::isupper(
                     static_cast<unsigned char>(canonical[0]));
    record->st_dev = static_cast<uint16_t>(named ? canonical[0] - 'A' + 1 : drive);
    record->st_nlink = 1;
    std::size_t length = std::strlen(path);
    error_number = E_FILE_NOT_FOUND;    // a name ending in a separator is not searched
    if (length > 0 && !is_separator(path[length - 1])) {
        dos::directory_entry entry;
        int searched = dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM | dos::ATTR_DIRECTORY;
        long found = dos.find_first(path, searched, &entry);
        if (found >= 0) {
            fill_from_entry(record, entry);
            return 0;
        }
        dos::fail(found);
        // A search that matches nothing may report 18; callers get the usual 2 for a missing file.
        if (error_number == E_NO_MORE_FILES)
            error_number = E_FILE_NOT_FOUND;
    }
    // "." needs no trial. When the trial fails, error_number still holds the reason set above.
    if (!current_directory && !changes_into(path))
        return -1;
    record->st_size = 0;
    record->st_mode = MODE_DIRECTORY | 0777;
    record->st_ino = 2;
    return 0;
}

int is_device(const char *path) {
    dos::directory_entry entry;
    // Directories are left out of this search, and a failed search counts as no device.
    int searched = dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM;
    long found = dos::image().find_first(path, searched, &entry);
    return found >= 0 && (entry.attributes & dos::ATTR_DEVICE) ? 1 : 0;
}

int fstat(int handle, file_status *record) {
    const dos::services &dos = dos::image();
    std::memset(record, 0, sizeof *record);
    long information = dos.device_information(handle);
    if (information < 0)
        return static_cast<int>(dos::fail(information));
    bool device = (information & dos::DEVICE_IS_DEVICE) != 0;
    if (!device) {
        // Devices (and host pipes) cannot seek; for files the size is the end.
        long position = dos::check(dos.seek(handle, 0, 1));
        // Measuring the size moves the handle to the end, so the position is kept here and put
        // back afterwards; otherwise the program's next read would start at the end.
        if (position < 0)
            return -1;
        long size = dos::check(dos.seek(handle, 0, 2));
        if (size < 0)
            return -1;
        dos.seek(handle, position, 0);
        // The field has 32 bits: a 5 GB file is reported as 0xFFFFFFFF, where a plain cast would
        // give 1 GB.
        record->st_size = size > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    }
    uint16_t date, time;
    if (dos::check(dos.file_date_time(handle, &date, &time)) < 0)
        return -1;
    record->st_mode = device ? (MODE_CHAR_DEVICE | 0777) : (MODE_REGULAR | 0777);
    // The drive bits count from 0 for A; adding 1 matches the numbering in stat.
    record->st_dev = device ? 0 : static_cast<uint16_t>((information & dos::DEVICE_DRIVE_MASK) + 1);
    record->st_nlink = 1;
    set_times(record, calendar::seconds_from_dos(date, time));
    return 0;
}

bool is_directory(const char *path) {
    // stat sets error_number even when it succeeds through the directory trial, so the old value
    // is put back either way.
    int saved = error_number;
    file_status record;
    bool directory = stat(path, &record) == 0 && (record.st_mode & MODE_TYPE_MASK) == MODE_DIRECTORY;
    error_number = saved;
    return directory;
}

} // namespace rt
