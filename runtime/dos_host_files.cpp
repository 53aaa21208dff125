// The host image's handles, attributes, directories and drives.  The one
// drive is C:, the host's root.  Read-only is the owner's write bit; hidden,
// system and archive live in the extended attribute user.DOSATTRIB where the
// file system has extended attributes (as other DOS layers on POSIX keep
// them), and read as clear elsewhere.
#include "runtime/dos_host.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace rt::dos::host {

namespace {

constexpr const char *ATTRIBUTE_NAME = "user.DOSATTRIB";
constexpr int KEPT_ATTRIBUTES = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
constexpr int DRIVE_C = 2;

int extended_attributes(const char *path) {
    char text[32];
    ssize_t length = getxattr(path, ATTRIBUTE_NAME, text, sizeof text - 1);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    return static_cast<int>(std::strtol(text, nullptr, 16)) & KEPT_ATTRIBUTES;
}

void store_extended_attributes(const char *path, int attributes) {
    attributes &= KEPT_ATTRIBUTES;
    if (attributes == 0) {
        removexattr(path, ATTRIBUTE_NAME);
        return;
    }
    char text[16];
    int length = std::snprintf(text, sizeof text, "0x%x", attributes);
    setxattr(path, ATTRIBUTE_NAME, text, length, 0);   // skipped where unsupported
}

int attributes_of(const char *path, const struct ::stat &status) {
    int attributes = extended_attributes(path);
    if (!(status.st_mode & S_IWUSR))
        attributes |= ATTR_READ_ONLY;
    if (S_ISDIR(status.st_mode))
        attributes |= ATTR_DIRECTORY;
    return attributes;
}

long open_file(const char *path, int access) {
    std::string name;
    if (!host_path(path, name))
        return -3;
    static const int modes[] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDONLY};
    int handle = ::open(name.c_str(), modes[access & 3]);
    if (handle < 0)
        return failure();
    // A directory is no file to open, as on DOS.
    struct ::stat status;
    if (::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(handle);
        return -5;
    }
    return handle;
}

long create(const char *path, int attributes) {
    std::string name;
    if (!host_path(path, name))
        return -3;
    mode_t permissions = (attributes & ATTR_READ_ONLY) ? 0444 : 0666;
    int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, permissions);
    if (handle < 0)
        return failure();
    // An existing file takes the new attributes too; its handle stays writable.
    struct ::stat status;
    if ((attributes & ATTR_READ_ONLY) && ::fstat(handle, &status) == 0 && (status.st_mode & 0222))
        ::fchmod(handle, status.st_mode & 07555);
    store_extended_attributes(name.c_str(), attributes);
    return handle;
}

// An ending signal removes a temporary file made this way unless it has
// been removed before.
long create_new(const char *path, bool temporary) {
    std::string name;
    if (!host_path(path, name))
        return -3;
    ending_signals_blocked held;
    int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
        return failure();
    if (temporary)
        track_temporary(name);
    return handle;
}

long read(int handle, void *buffer, unsigned count) {
    ssize_t done;
    do
        done = ::read(handle, buffer, count);
    while (done < 0 && errno == EINTR);
    return done >= 0 ? done : failure();
}

// Handles that feed a running command's standard input.  A command may stop
// reading before its input ends (a pager that is quit, head): what is
// written to it after that is dropped, so that writing to a command never
// fails and never ends the writer, as when the command reads its input from
// a temporary file; or, where the writer asked for it, the write fails
// with write fault (the broken-pipe signal never ends the writer).
enum command_input : unsigned char { NOT_COMMAND_INPUT, DROPS_WHEN_ENDED, FAILS_WHEN_ENDED };
std::vector<command_input> command_inputs;

command_input command_input_of(int handle) {
    return handle >= 0 && static_cast<std::size_t>(handle) < command_inputs.size() ? command_inputs[handle]
                                                                                   : NOT_COMMAND_INPUT;
}

bool is_command_input(int handle) { return command_input_of(handle) != NOT_COMMAND_INPUT; }

constexpr int DOS_WRITE_FAULT = 29;

// The broken-pipe signal a write to a command raises is taken back, unless
// one was pending already.
long write_to_command(int handle, const void *buffer, unsigned count) {
    sigset_t broken_pipe, saved, pending;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &broken_pipe, &saved);
    bool was_pending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    ssize_t done;
    do
        done = ::write(handle, buffer, count);
    while (done < 0 && errno == EINTR);
    int error = errno;
    bool ended = done < 0 && error == EPIPE;
    if (ended) {
        if (!was_pending) {
            struct timespec none{};
            ::sigtimedwait(&broken_pipe, nullptr, &none);
        }
        if (command_input_of(handle) == DROPS_WHEN_ENDED)
            done = count;
    }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (done >= 0)
        return done;
    return ended ? -DOS_WRITE_FAULT : -dos_code(error);
}

long write(int handle, const void *buffer, unsigned count) {
    if (count != 0 && is_command_input(handle))
        return write_to_command(handle, buffer, count);
    if (count == 0) {
        // A zero-byte write truncates the file at the current position.
        off_t position = ::lseek(handle, 0, SEEK_CUR);
        if (position >= 0 && ::ftruncate(handle, position) != 0 && errno != EINVAL)
            return failure();
        return 0;
    }
    ssize_t done;
    do
        done = ::write(handle, buffer, count);
    while (done < 0 && errno == EINTR);
    return done >= 0 ? done : failure();
}

long seek(int handle, long offset, int whence) {
    off_t position = ::lseek(handle, offset, whence);
    return position >= 0 ? static_cast<long>(position) : failure();
}

long close(int handle) {
    if (is_command_input(handle))
        command_inputs[handle] = NOT_COMMAND_INPUT;
    return ::close(handle) == 0 ? 0 : failure();
}

long duplicate(int handle) {
    int copy = ::dup(handle);
    return copy >= 0 ? copy : failure();
}

long force_duplicate(int handle, int target) {
    return ::dup2(handle, target) >= 0 ? 0 : failure();
}

long remove(const char *path) {
    std::string name;
    if (!host_path(path, name))
        return -3;
    ending_signals_blocked held;
    if (::unlink(name.c_str()) != 0)
        return failure();
    forget_temporary(name);
    return 0;
}

// The host name and status of a DOS path: 0, or the failed result.
long host_status(const char *path, std::string &name, struct ::stat &status) {
    if (!host_path(path, name))
        return -3;
    return ::stat(name.c_str(), &status) == 0 ? 0 : failure();
}

long get_attributes(const char *path) {
    std::string name;
    struct ::stat status;
    long found = host_status(path, name, status);
    return found < 0 ? found : attributes_of(name.c_str(), status);
}

long set_attributes(const char *path, int attributes) {
    std::string name;
    struct ::stat status;
    if (long found = host_status(path, name, status); found < 0)
        return found;
    mode_t mode = status.st_mode & 07777;
    mode = (attributes & ATTR_READ_ONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    if (mode != (status.st_mode & 07777) && ::chmod(name.c_str(), mode) != 0)
        return failure();
    if ((attributes & KEPT_ATTRIBUTES) != extended_attributes(name.c_str()))
        store_extended_attributes(name.c_str(), attributes);
    return 0;
}

long file_date_time(int handle, uint16_t *date, uint16_t *time) {
    struct ::stat status;
    if (::fstat(handle, &status) != 0)
        return failure();
    dos_date_time(status.st_mtime, date, time);
    return 0;
}

long device_information(int handle) {
    struct ::stat status;
    if (::fstat(handle, &status) != 0)
        return failure();
    if (::isatty(handle))
        return DEVICE_IS_DEVICE | DEVICE_STANDARD_INPUT | DEVICE_STANDARD_OUTPUT;
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return DEVICE_IS_DEVICE;
    return DRIVE_C;
}

long find_first(const char *path, int attributes, directory_entry *entry) {
    if (attributes == ATTR_VOLUME_LABEL)
        return -18;     // the host has no volume labels
    if (std::strpbrk(path, "*?") != nullptr)
        return -18;     // an exact name only
    std::string name;
    struct ::stat status;
    if (long result = host_status(path, name, status); result < 0)
        return result == -2 ? -18 : result;
    int found = attributes_of(name.c_str(), status);
    int hidden_kinds = found & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY);
    if ((hidden_kinds & ~attributes) != 0)
        return -18;
    entry->attributes = found;
    // A pipe, socket or terminal is a device, as DOS reports CON or NUL.
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        entry->attributes |= ATTR_DEVICE;
    dos_date_time(status.st_mtime, &entry->date, &entry->time);
    entry->size = S_ISDIR(status.st_mode) ? 0
                  : status.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu
                                                : static_cast<uint32_t>(status.st_size);
    std::size_t slash = name.find_last_of('/');
    std::snprintf(entry->name, sizeof entry->name, "%s",
                  slash == std::string::npos ? name.c_str() : name.c_str() + slash + 1);
    return 0;
}

// Lexical canonical form: absolute, '/' separators, no "." or ".." parts.
long canonical_name(const char *path, char *result, std::size_t size) {
    std::string name;
    if (!host_path(path, name))
        return -15;
    if (name.empty() || name[0] != '/') {
        char directory[PATH_MAX];
        if (!::getcwd(directory, sizeof directory))
            return failure();
        name = std::string(directory) + "/" + name;
    }
    std::string canonical;
    std::size_t at = 0;
    while (at < name.size()) {
        std::size_t end = name.find('/', at);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            std::size_t last = canonical.find_last_of('/');
            canonical.erase(last == std::string::npos ? 0 : last);
            continue;
        }
        canonical += '/';
        canonical += part;
    }
    if (canonical.empty())
        canonical.push_back('/');
    if (canonical.size() + 3 > size)
        return -3;
    std::snprintf(result, size, "C:%s", canonical.c_str());
    return 0;
}

int current_drive() { return DRIVE_C; }

long select_drive(int drive) { return drive == DRIVE_C ? 0 : -15; }

long current_directory(int drive, char *result, std::size_t size) {
    if (drive != 0 && drive != DRIVE_C + 1)
        return -15;
    char directory[PATH_MAX];
    if (!::getcwd(directory, sizeof directory))
        return failure();
    const char *relative = directory + 1;   // without the leading '/'
    if (std::strlen(relative) + 1 > size)
        return -3;
    std::snprintf(result, size, "%s", relative);
    return 0;
}

long change_directory(const char *path) {
    std::string name;
    if (!host_path(path, name))
        return -15;
    return ::chdir(name.c_str()) == 0 ? 0 : failure();
}

} // namespace

void mark_command_input(int handle) {
    if (handle < 0)
        return;
    if (static_cast<std::size_t>(handle) >= command_inputs.size())
        command_inputs.resize(static_cast<std::size_t>(handle) + 1, NOT_COMMAND_INPUT);
    command_inputs[handle] = DROPS_WHEN_ENDED;
}

void fail_writes_after_reader_ends(int handle) {
    if (is_command_input(handle))
        command_inputs[handle] = FAILS_WHEN_ENDED;
}

void dos_date_time(long long seconds, uint16_t *date, uint16_t *time) {
    time_t host_seconds = static_cast<time_t>(seconds);
    struct tm local;
    if (!localtime_r(&host_seconds, &local) || local.tm_year < 80) {
        *date = (0 << 9) | (1 << 5) | 1;    // 1 January 1980, the earliest DOS date
        *time = 0;
        return;
    }
    int year = local.tm_year - 80 > 127 ? 127 : local.tm_year - 80;
    *date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

void install_file_services(services &table) {
    table.open = open_file;
    table.create = create;
    table.create_new = create_new;
    table.read = read;
    table.write = write;
    table.seek = seek;
    table.close = close;
    table.duplicate = duplicate;
    table.force_duplicate = force_duplicate;
    table.remove = remove;
    table.get_attributes = get_attributes;
    table.set_attributes = set_attributes;
    table.file_date_time = file_date_time;
    table.device_information = device_information;
    table.find_first = find_first;
    table.canonical_name = canonical_name;
    table.current_drive = current_drive;
    table.select_drive = select_drive;
    table.current_directory = current_directory;
    table.change_directory = change_directory;
}

} // namespace rt::dos::host
