#include "resym/resym.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "resym/executable.h"
#include "resym/map_file.h"
#include "resym/symbol_block.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace resym {

namespace {

constexpr int kSeekEnd = 2;
constexpr unsigned kReadChunk = 16384;
constexpr std::size_t kLongestMapLine = 65536;

int fail(const char *message) {
    std::fputs(message, stderr);
    return STATUS_FAILED;
}

int fail_with_name(const char *format, const char *name) {
    std::fprintf(stderr, format, name);
    return STATUS_FAILED;
}

// Reads up to `count` bytes, as many reads as that takes.
unsigned read_fully(int handle, std::uint8_t *buffer, unsigned count) {
    unsigned total = 0;
    while (total < count) {
        int got = rt::read(handle, buffer + total, count - total);
        if (got <= 0) break;
        total += unsigned(got);
    }
    return total;
}

// The map text, up to the end of the file or up to the start of a line
// longer than kLongestMapLine (then `cut` is set): a line can be long, but a
// file that never ends its line is no map.  A read error ends the text like
// the end of the file.
std::string read_map_text(int handle, bool &cut) {
    std::string text;
    std::size_t line_length = 0;   // of the line read so far
    char chunk[kReadChunk];
    cut = false;
    for (int got; (got = rt::read(handle, chunk, sizeof chunk)) > 0;) {
        for (std::size_t at = 0, size = std::size_t(got); at < size;) {
            const char *newline = static_cast<const char *>(std::memchr(chunk + at, '\n', size - at));
            std::size_t piece = newline ? std::size_t(newline - chunk) - at : size - at;
            if (line_length + piece > kLongestMapLine) {
                text.append(chunk, at);
                text.resize(text.size() - line_length);
                cut = true;
                return text;
            }
            line_length = newline ? 0 : line_length + piece;
            at += newline ? piece + 1 : piece;
        }
        text.append(chunk, std::size_t(got));
    }
    return text;
}

// Opening a pipe would wait for a writer and a device need not end, and
// neither is a file to append to or a map to read.
bool refused_as_not_a_file(const char *name) {
    rt::file_status status;
    if (rt::stat(name, &status) != 0) return false;   // opening it reports why
    if ((status.st_mode & rt::MODE_TYPE_MASK) == rt::MODE_REGULAR && !rt::is_device(name)) return false;
    fail_with_name("resym: file \"%s\" is not a regular file\n", name);
    return true;
}

// Opens the executable and checks that it is one and carries nothing after
// its image.  Returns the handle, positioned at the end, with the image
// length; -1 after reporting why not.
int open_stripped_executable(const char *name, long &image_length) {
    if (refused_as_not_a_file(name)) return -1;
    int handle = rt::open(name, rt::OPEN_READ_WRITE);
    if (handle < 0) {
        fail_with_name("resym: file \"%s\" not found\n", name);
        return -1;
    }
    std::uint8_t header[kExecutableHeaderSize];
    const char *problem = nullptr;
    if (read_fully(handle, header, sizeof header) != sizeof header || !image_length_of(header, image_length))
        problem = "resym: file \"%s\" is not in executable format\n";
    else if (rt::lseek(handle, 0, kSeekEnd) != image_length)
        problem = "resym: file \"%s\" is not stripped--use strip\n";
    if (!problem) return handle;
    rt::close(handle);
    fail_with_name(problem, name);
    return -1;
}

// Builds the block from the map text; the status of the map's last section,
// failed too when the text was cut at an endless line.
int build_block(const char *executable, std::string_view map_text, bool cut, symbol_block &block) {
    block.add_module(module_name(executable));
    block.add_fixed_record();
    section_result result = read_map(map_text, block, stderr);
    block.add_end();
    if (result == SECTION_WELL_FORMED && !cut) return STATUS_DONE;
    std::fputs(kMapFormatError, stderr);
    return STATUS_FAILED;
}

// A block that could not be written whole is taken off again (a zero-byte
// write truncates), so the executable is as it was and the run can be
// repeated once there is room.
int undo_partial_append(int exe, const char *name, long image_length) {
    std::fputs("resym: write error on exe file\n", stderr);
    if (rt::lseek(exe, image_length, 0) != image_length || rt::write(exe, "", 0) != 0)
        std::fprintf(stderr, "resym: file \"%s\" could not be cut back to its original %ld bytes\n", name,
                     image_length);
    return STATUS_FAILED;
}

int append_symbols(const char *executable, const char *map_name, symbol_block &block) {
    long image_length = 0;
    int exe = open_stripped_executable(executable, image_length);
    if (exe < 0) return STATUS_FAILED;
    block.set_header(std::uint32_t(image_length));
    if (refused_as_not_a_file(map_name)) {
        rt::close(exe);
        return STATUS_FAILED;
    }
    int map = rt::open(map_name, rt::OPEN_READ);
    if (map < 0) {
        rt::close(exe);
        return fail("resym: map file not found\n");
    }
    bool cut = false;
    std::string map_text = read_map_text(map, cut);
    rt::close(map);
    int status = build_block(executable, map_text, cut, block);
    if (block.out_of_memory()) {
        // A partial block is never written: the executable stays as it was.
        rt::close(exe);
        return fail("resym: no space for buffers\n");
    }
    if (rt::write(exe, block.data(), unsigned(block.size())) != int(block.size()))
        status = undo_partial_append(exe, executable, image_length);
    rt::close(exe);
    return status;
}

} // namespace

const char usage_text[] = "Usage: resym file.exe [file.map]\n";

int run_resym(int argc, char **argv) {
    symbol_block block;
    if (block.out_of_memory()) return fail("resym: no space for buffers\n");
    std::string map_name;
    if (argc == 2) {
        if (!default_map_name(argv[1], map_name))
            return fail_with_name("resym: name \"%s\" must end in .EXE\n", argv[1]);
    } else if (argc == 3) {
        map_name = argv[2];
    } else {
        return fail(usage_text);
    }
    return append_symbols(argv[1], map_name.c_str(), block);
}

} // namespace resym
