// The host image: presents this POSIX process as a DOS process.  The host's
// argument vector becomes '~' entries ahead of the environment strings and
// the command tail ends in carriage return and line feed, so the start-up
// takes the arguments literally, as the host shell already expanded them.
#include "runtime/dos_host.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern char **environ;

namespace rt::dos::host {

int dos_code(int host_error) {
    switch (host_error) {
    case ENOENT: return 2;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: case ENOTEMPTY: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case E2BIG: return 10;
    case ENOEXEC: return 11;
    case EINVAL: return 13;
    case ENODEV: case ENXIO: return 15;
    case EXDEV: return 17;
    case EROFS: return 19;
    case ESPIPE: return 25;
    case EIO: return 31;
    case EBUSY: return 32;
    case EOVERFLOW: case EFBIG: return 34;
    case ESRCH: case ECHILD: return 35;
    case ENOSPC: case EDQUOT: return 36;
    case EEXIST: return DOS_FILE_EXISTS;
    default: return 31;
    }
}

long failure() { return -dos_code(errno); }

bool host_path(const char *path, std::string &result) {
    if (path[0] != '\0' && path[1] == ':') {
        if (path[0] != 'c' && path[0] != 'C')
            return false;
        path += 2;
        if (*path == '\0')
            path = ".";
    }
    result = path;
    for (char &c : result)
        if (c == '\\')
            c = '/';
    return true;
}

namespace {

// The process image built from the host's vectors.
std::string environment_bytes;
const unsigned char host_tail[] = {0, '\r', '\n'};
std::size_t area_size = 8192;

void build_environment(int argc, char **argv, char **envp) {
    std::string block;
    std::size_t argument_bytes = 0;
    for (int i = 0; i < argc; ++i) {
        block += '~';
        block += argv[i];
        block += '\0';
        argument_bytes += std::strlen(argv[i]) + 2;
    }
    // A host variable beginning with '~' would read as an argument entry and
    // an empty one as the end of the block; neither is a NAME=value pair.
    for (char **e = envp; e && *e; ++e)
        if (**e != '~' && **e != '\0') {
            block += *e;
            block += '\0';
        }
    block += '\0';
    block += '\x01';
    block += '\0';
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    block.append(length > 0 ? std::string(self, length) : std::string(argc > 0 ? argv[0] : ""));
    block += '\0';
    environment_bytes = std::move(block);
    // Room for the argument list, its terminator and the pointer table rule.
    std::size_t needed = argument_bytes + 2 * static_cast<std::size_t>(argc) + 16;
    area_size = needed > 8192 ? needed : 8192;
}

const unsigned char *command_tail() { return host_tail; }

const char *environment_block() {
    if (environment_bytes.empty())
        build_environment(0, nullptr, environ);
    return environment_bytes.data();
}

std::size_t argument_area_size() { return area_size; }
unsigned process_identifier() { return static_cast<unsigned>(::getpid()); }
void *allocate(std::size_t bytes) { return std::malloc(bytes); }
void release(void *block) { std::free(block); }
uint32_t far_address(const void *block) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)); }
void terminate(int status) { std::exit(status & 0xFF); }
void install_critical_error_policy() {}
int extended_error() { return 0; }

services make_table() {
    services table{};
    table.command_tail = command_tail;
    table.environment_block = environment_block;
    table.argument_area_size = argument_area_size;
    table.process_identifier = process_identifier;
    table.allocate = allocate;
    table.release = release;
    table.far_address = far_address;
    table.terminate = terminate;
    table.install_critical_error_policy = install_critical_error_policy;
    table.extended_error = extended_error;
    install_file_services(table);
    install_system_services(table);
    install_keyboard_services(table);
    install_host_process_services(table);     // program runs and the break vector
    return table;
}

} // namespace
} // namespace rt::dos::host

namespace rt::dos {

const services &host_services() {
    static const services table = host::make_table();
    return table;
}

void use_host_image(int argc, char **argv, char **envp) {
    host::build_environment(argc, argv, envp);
    use_image(&host_services());
}

void refresh_host_environment() {
    host::build_environment(0, nullptr, environ);
    use_image(&host_services());
}

} // namespace rt::dos
