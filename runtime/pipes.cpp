// Pipes as temporary files, and the runtime's close, dup and dup2, which
// keep their bookkeeping: each handle is tagged with the pipe end it refers
// to, each end counts its open handles.  When the last write handle closes,
// every read handle is opened again at the start of the file, so a reader
// sees everything written; when the last handle of both ends is closed the
// file is removed, and at the latest when the program ends.
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/dos.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace rt {

namespace {

constexpr int PIPE_COUNT = 10;

struct pipe_entry {
    std::string name;   // the temporary file; empty while the pipe is free
    int readers = 0;    // open handles on the read end
    int writers = 0;    // open handles on the write end
};

pipe_entry pipes[PIPE_COUNT];

// A tag names a pipe end: 0 none, 1 to 10 the read end of pipe tag-1,
// 11 to 20 the write end of pipe tag-11.  Indexed by handle, grown on
// demand for whatever handle numbers the system hands out.
std::vector<unsigned char> tags;

int tag_of(int handle) {
    return handle >= 0 && static_cast<std::size_t>(handle) < tags.size() ? tags[handle] : 0;
}

void set_tag(int handle, int tag) {
    if (handle < 0)
        return;
    if (static_cast<std::size_t>(handle) >= tags.size()) {
        if (tag == 0)
            return;
        tags.resize(static_cast<std::size_t>(handle) + 1, 0);
    }
    tags[handle] = static_cast<unsigned char>(tag);
}

int read_tag(int pipe) { return pipe + 1; }
int write_tag(int pipe) { return pipe + 1 + PIPE_COUNT; }
bool is_write_tag(int tag) { return tag > PIPE_COUNT; }
int pipe_of(int tag) { return (tag - 1) % PIPE_COUNT; }

int &end_count(int tag) {
    pipe_entry &entry = pipes[pipe_of(tag)];
    return is_write_tag(tag) ? entry.writers : entry.readers;
}

void forget(pipe_entry &entry) {
    dos::image().remove(entry.name.c_str());
    entry.name.clear();
}

// Opens the file again at `handle`, so that it reads from the start
// independently of any other handle; rewinds it if the file cannot be
// opened again.
void reopen_reader(const std::string &name, int handle) {
    const dos::services &dos = dos::image();
    long fresh = dos.open(name.c_str(), 0);
    if (fresh < 0) {
        dos.seek(handle, 0, 0);
        return;
    }
    if (fresh != handle) {
        dos.force_duplicate(static_cast<int>(fresh), handle);
        dos.close(static_cast<int>(fresh));
    }
}

void last_handle_closed(int tag) {
    int pipe = pipe_of(tag);
    pipe_entry &entry = pipes[pipe];
    if (is_write_tag(tag)) {
        for (std::size_t handle = 0; handle < tags.size(); ++handle)
            if (tags[handle] == read_tag(pipe))
                reopen_reader(entry.name, static_cast<int>(handle));
    }
    if (entry.readers == 0 && entry.writers == 0)
        forget(entry);
}

// The new handle refers to the same pipe end as the one it copies.
void copy_tag(int from, int to) {
    int tag = tag_of(from);
    if (tag == 0)
        return;
    set_tag(to, tag);
    ++end_count(tag);
}

// The files of pipes still open when the program ends: their handles go
// with the process, so their files go too (in this process only, never in
// a copy of it).
unsigned owner = 0;

void remove_files_left_at_exit() {
    if (dos::host_services().process_identifier() != owner)
        return;
    for (pipe_entry &entry : pipes)
        if (!entry.name.empty())
            forget(entry);
}

void remove_files_at_exit() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    owner = dos::host_services().process_identifier();
    std::atexit(remove_files_left_at_exit);
}

} // namespace

int pipe(int handles[2]) {
    int free = 0;
    while (free < PIPE_COUNT && !pipes[free].name.empty())
        ++free;
    if (free == PIPE_COUNT) {
        error_number = E_TOO_MANY_OPEN_FILES;
        return -1;
    }
    char *name = nullptr;
    int writer = create_temporary(nullptr, "pi$$", &name);
    if (writer < 0)
        return -1;
    const dos::services &dos = dos::image();
    long reader = dos::check(dos.open(name, 0));
    if (reader < 0) {
        dos.close(writer);
        dos.remove(name);
        std::free(name);
        return -1;
    }
    remove_files_at_exit();
    pipe_entry &entry = pipes[free];
    entry.name = name;
    std::free(name);
    entry.readers = 1;
    entry.writers = 1;
    handles[0] = static_cast<int>(reader);
    handles[1] = writer;
    set_tag(handles[0], read_tag(free));
    set_tag(handles[1], write_tag(free));
    return 0;
}

int close(int handle) {
    int result = static_cast<int>(dos::check(dos::image().close(handle)));
    int tag = tag_of(handle);
    if (tag != 0) {
        set_tag(handle, 0);
        if (--end_count(tag) == 0)
            last_handle_closed(tag);
    }
    return result;
}

int dup(int handle) {
    long copy = dos::check(dos::image().duplicate(handle));
    if (copy < 0)
        return -1;
    copy_tag(handle, static_cast<int>(copy));
    return static_cast<int>(copy);
}

int dup2(int handle, int target) {
    if (handle == target)
        return dos::check(dos::image().device_information(handle)) < 0 ? -1 : target;
    if (tag_of(target) != 0)
        rt::close(target);
    if (dos::check(dos::image().force_duplicate(handle, target)) < 0)
        return -1;
    copy_tag(handle, target);
    return target;
}

} // namespace rt
