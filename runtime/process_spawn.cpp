// Running a program to completion.  Around every child the current drive
// and directory are saved and restored, and the break vector is set so that
// a break typed while the child runs ends the child (unless breaks are
// ignored), then restored.
#include <cstdio>

#include "runtime/dos.h"
#include "runtime/process.h"
#include "runtime/process_internal.h"
#include "runtime/startup.h"

namespace rt {

namespace {

// "c:/dir": the current drive in lowercase and its current directory.
struct saved_directory {
    char text[4100];    // DOS directories are short; host ones may be long
    bool valid = false;
    int drive = 0;

    saved_directory() {
        const dos::services &dos = dos::image();
        drive = dos.current_drive();
        char directory[sizeof text - 3];
        if (dos.current_directory(0, directory, sizeof directory) < 0)
            return;
        std::snprintf(text, sizeof text, "%c:/%s", 'a' + drive, directory);
        valid = true;
    }

    void restore() const {
        if (!valid)
            return;
        const dos::services &dos = dos::image();
        dos.change_directory(text);
        dos.select_drive(drive);
    }
};

// The break vector during the child, put back afterwards.
struct child_break_vector {
    dos::break_action saved;

    child_break_vector() : saved(dos::image().get_break()) {
        if (saved != dos::break_action::ignore)
            dos::image().set_break(dos::break_action::end_program, nullptr);
    }
    ~child_break_vector() {
        dos::image().set_break(saved, saved == dos::break_action::call_routine ? process::break_routine : nullptr);
    }
};

} // namespace

int spawnve(const char *path, char *const argv[], char *const envp[]) {
    saved_directory directory;
    long result;
    {
        child_break_vector vector;
        dos::program_request request{path, argv, envp ? envp : rt::environment(), nullptr, 0, nullptr};
        result = dos::image().load_and_execute(request);
    }
    directory.restore();
    return result < 0 ? static_cast<int>(dos::fail(result)) : 0;
}

int child_return_code() { return dos::image().child_return_code(); }

} // namespace rt
