// Streams to and from commands over pipes.  A read stream runs the whole
// command first, its standard output going into the pipe, and then reads
// the output from the start; a write stream collects what is written and
// runs the command at pclose with the collected text as standard input.
#include <map>
#include <string>

#include "runtime/handles.h"
#include "runtime/process.h"
#include "runtime/process_internal.h"

namespace rt {

namespace {

// A write stream's command and its pipe's read handle, by the stream's handle.
struct pending_command {
    std::string text;
    int reader;
};

std::map<int, pending_command> &pending_commands() {
    static std::map<int, pending_command> commands;
    return commands;
}

std::FILE *open_read_stream(const char *command, const int handles[2]) {
    if (run_redirected(command, handles[1], 1) == -1) {
        rt::close(handles[0]);
        return nullptr;
    }
    std::FILE *stream = rt::fdopen(handles[0], "r");
    if (stream == nullptr)
        rt::close(handles[0]);
    return stream;
}

std::FILE *open_write_stream(const char *command, const int handles[2]) {
    std::FILE *stream = rt::fdopen(handles[1], "w");
    if (stream == nullptr) {
        rt::close(handles[1]);
        rt::close(handles[0]);
        return nullptr;
    }
    pending_commands()[handles[1]] = pending_command{command, handles[0]};
    return stream;
}

} // namespace

// Takes over `handle`.  The target is pointed at the handle's file for the
// run and given back its own file afterwards (a target that was closed
// stays closed).  dup2 does what DOS gets from "the lowest free handle".
int run_redirected(const char *command, int handle, int target) {
    int saved = rt::dup(target);
    bool redirected = rt::dup2(handle, target) >= 0;
    rt::close(handle);
    if (!redirected) {
        if (saved >= 0)
            rt::close(saved);
        return -1;
    }
    int status = rt::system(command);
    rt::close(target);
    if (saved >= 0) {
        rt::dup2(saved, target);
        rt::close(saved);
    }
    return status;
}

std::FILE *popen(const char *command, const char *mode) {
    int handles[2];
    if (rt::pipe(handles) != 0)
        return nullptr;
    if (mode != nullptr && mode[0] == 'r')
        return open_read_stream(command, handles);
    return open_write_stream(command, handles);
}

int pclose(std::FILE *stream) {
    int handle = process::stream_handle(stream);
    int result = std::fclose(stream);
    auto found = pending_commands().find(handle);
    if (found == pending_commands().end())
        return result;
    pending_command command = std::move(found->second);
    pending_commands().erase(found);
    if (run_redirected(command.text.c_str(), command.reader, 0) == -1)
        result = -1;
    return result;
}

} // namespace rt
