// Streams to and from commands.  Where the image runs programs side by side
// (the host), the command starts at once with its standard output or input
// on a real pipe: the stream reads the output as it comes, or feeds the
// command as it is written, and pclose waits for the command to end.  Where
// one program runs at a time (DOS), the pipe is a temporary file: a read
// stream runs the whole command first and then reads its output from the
// start; a write stream collects what is written and runs the command at
// pclose with the collected text as standard input.
#include <map>
#include <string>

#include "runtime/dos.h"
#include "runtime/handles.h"
#include "runtime/process.h"
#include "runtime/process_internal.h"
#include "runtime/startup.h"

namespace rt {

namespace {

// What pclose finishes for a stream: the running command to wait for, or
// (temporary-file pipes) the command to run and its pipe's read handle.
struct command_stream {
    long child = 0;
    std::string text;
    int reader = -1;
};

std::map<int, command_stream> &command_streams() {
    static std::map<int, command_stream> streams;
    return streams;
}

std::FILE *open_running_command(const char *command, bool reading) {
    process::command_shell shell;
    if (!process::find_command_shell(shell))
        return nullptr;
    char *const argv[] = {const_cast<char *>(shell.path), shell.option, const_cast<char *>(command), nullptr};
    dos::program_request request{shell.path, argv, rt::environment(), nullptr, 0, nullptr};
    const dos::services &dos = dos::image();
    int own_end = -1;
    long child = dos.start_piped(request, reading ? 1 : 0, &own_end);
    if (child < 0) {
        dos::fail(child);
        return nullptr;
    }
    std::FILE *stream = rt::fdopen(own_end, reading ? "r" : "w");
    if (stream == nullptr) {
        rt::close(own_end);
        dos.wait_child(child);
        return nullptr;
    }
    command_streams()[own_end] = command_stream{child, {}, -1};
    return stream;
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
    command_streams()[handles[1]] = command_stream{0, command, handles[0]};
    return stream;
}

// The command's return code, or -1 when it could not be run or waited for.
int finish_command(const command_stream &command) {
    if (command.child > 0) {
        long code = dos::image().wait_child(command.child);
        return code < 0 ? static_cast<int>(dos::fail(code)) : static_cast<int>(code);
    }
    return run_redirected(command.text.c_str(), command.reader, 0);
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
    bool reading = mode != nullptr && mode[0] == 'r';
    if (dos::image().start_piped != nullptr)
        return open_running_command(command, reading);
    int handles[2];
    if (rt::pipe(handles) != 0)
        return nullptr;
    return reading ? open_read_stream(command, handles) : open_write_stream(command, handles);
}

void fail_writes_after_command_ends(std::FILE *stream) {
    const dos::services &dos = dos::image();
    int handle = rt::fileno(stream);
    if (dos.fail_writes_after_reader_ends != nullptr && command_streams().count(handle) != 0)
        dos.fail_writes_after_reader_ends(handle);
}

int pclose(std::FILE *stream, int *return_code) {
    int handle = rt::fileno(stream);
    int result = std::fclose(stream);
    *return_code = -1;
    auto found = command_streams().find(handle);
    if (found == command_streams().end())
        return result;
    command_stream command = std::move(found->second);
    command_streams().erase(found);
    *return_code = finish_command(command);
    return *return_code == -1 ? -1 : result;
}

int pclose(std::FILE *stream) {
    int return_code;
    return pclose(stream, &return_code);
}

} // namespace rt
