// Command files: the start-up files and `source`.
#include <cstdio>
#include <string>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/conditionals.h"
#include "mail/interpreter.h"
#include "mail/interrupts.h"
#include "mail/mailbox.h"
#include "mail/regular_files.h"
#include "mail/text_lines.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

// Command files that source each other (or themselves) stop here instead
// of running the program out of stack.
constexpr int MAX_NESTING = 32;
int nesting = 0;

} // namespace

int source_file(const char *path) {
    const char *name = expand_folder_name(path);
    if (refuse_other_than_file(name, "command file"))
        return RESULT_ERROR;
    int handle = rt::open(name, rt::OPEN_READ);
    std::FILE *stream = handle >= 0 ? rt::fdopen(handle, "r") : nullptr;
    if (stream == nullptr) {
        if (handle >= 0)
            rt::close(handle);
        return RESULT_ERROR;
    }
    std::string line;
    while (!interrupt_pending() && read_text_line(stream, line)) {
        if (run_command(line.c_str(), true) == RESULT_ERROR) {
            close_if();
            break;
        }
    }
    if (inside_if())
        std::fputs("EOF inside \"if\" statement\n", stdout);
    std::fclose(stream);
    return RESULT_DONE;
}

int cmd_source(int) {
    const char *word = next_word();
    if (word == nullptr) {
        std::printf("Missing file after \"%s\" command\n", rt::program_name);
        return RESULT_ERROR;
    }
    if (rest_has_word()) {
        std::printf("Extra arguments after \"%s\" command\n", rt::program_name);
        return RESULT_ERROR;
    }
    // The file's own lines replace the current command line.
    std::string name = word;
    if (nesting >= MAX_NESTING) {
        std::printf("Command files nested more than %d deep: \"%s\" is not read\n", MAX_NESTING, name.c_str());
        return RESULT_ERROR;
    }
    ++nesting;
    int result = source_file(name.c_str());
    --nesting;
    if (result == RESULT_ERROR) {
        // A file that is there but is no regular file was reported already.
        if (!is_other_than_file(expand_folder_name(name.c_str())))
            rt::perrorf("command file \"%s\"", name.c_str());
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

} // namespace mail
