// The start routine: the argument vector from the process image, then the
// program, then exit.
#include <cstdlib>
#include <cstring>

#include "runtime/dos.h"
#include "runtime/startup.h"
#include "runtime/startup_image.h"

namespace rt {

namespace {

// Start-up failures: a raw line on handle 2 and status 1, before any stream.
[[noreturn]] void fail_start(const char *message) {
    const dos::services &dos = dos::image();
    dos.write(2, message, static_cast<unsigned>(std::strlen(message)));
    dos.terminate(1);
    std::abort();
}

void copy_environment_arguments(const char *block, std::size_t start, startup::argument_writer &list) {
    for (std::size_t i = 0; i < start; ++i)
        list.put(block[i]);
    list.put('\0');
    list.put('\0');
}

// Argument 0 and the words of the command tail, expanded when they hold
// wildcard or escape characters.
void build_from_command_tail(const char *block, startup::argument_writer &list) {
    list.put('~');
    list.put(startup::environment_count_word(block) == 1 ? startup::environment_program_path(block) : "");
    unsigned special = startup::parse_command_tail(dos::image().command_tail(), list);
    list.put('\0');
    if (list.overflow)
        fail_start("Argument list too long\r\n");
    if (special == 0)
        return;
    switch (startup::run_expansion_program(list.area)) {
    case 0: break;
    case 2: fail_start("glob: not found\r\n");
    case 10: fail_start("Argument list too long\r\n");
    default: fail_start("glob: EXEC error\r\n");
    }
    // An expansion program that left no terminated list broke the protocol.
    list.used = startup::list_end(list.area, list.size);
    if (list.used == 0)
        fail_start("glob: EXEC error\r\n");
}

// The vector of pointers to the text after each '~' or '*' prefix.
char **build_argument_vector(const char *area, std::size_t end, int *count) {
    std::size_t entries = 0;
    for (std::size_t at = 0; at < end && area[at] != '\0'; at += std::strlen(area + at) + 1)
        ++entries;
    char **vector = static_cast<char **>(dos::image().allocate((entries + 1) * sizeof(char *)));
    if (vector == nullptr)
        fail_start("_main: memory allocation failure\r\n");
    int used = 0;
    for (std::size_t at = 0; at < end && area[at] != '\0'; at += std::strlen(area + at) + 1)
        if (area[at] == '~' || area[at] == '*')
            vector[used++] = const_cast<char *>(area + at + 1);
    vector[used] = nullptr;
    *count = used;
    return vector;
}

} // namespace

void _main(int (*program)(int argc, char **argv)) {
    const dos::services &dos = dos::image();
    std::size_t size = dos.argument_area_size();
    char *area = static_cast<char *>(dos.allocate(size));
    if (area == nullptr)
        fail_start("_main: memory allocation failure\r\n");
    const char *block = dos.environment_block();
    startup::environment_scan scan = startup::scan_environment(block);
    startup::argument_writer list{area, size};
    if (scan.argument_count >= 1 && startup::has_convention_marker(dos.command_tail())) {
        dos.install_critical_error_policy();
        if (size < 6 || 2 * scan.argument_count + scan.start >= size - 6)
            fail_start("Argument list too long\r\n");
        copy_environment_arguments(block, scan.start, list);
    } else {
        build_from_command_tail(block, list);
    }
    int count = 0;
    char **vector = build_argument_vector(area, list.used, &count);
    rt::exit(program(count, vector));
}

} // namespace rt
