// A simulated DOS process image for tests: the command tail and environment
// block are given as bytes, programs run by the start-up are fakes, raw
// writes to handle 2 are captured and the end of the process returns to the
// test.  Files, directories and the clock stay the host's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/dos.h"

namespace rt::dos {

struct simulated_process {
    std::string command_tail;           // length byte, text, CR and the byte after
    std::string environment_block;      // strings, "", count word, program path
    std::size_t argument_area_size = 8192;
    unsigned process_identifier = 0x1A2B;
    bool memory_exhausted = false;      // every allocation fails
    // The fake load-and-execute; without one every program is not found (-2).
    std::function<long(const program_request &)> run_program;
    int child_code = 0;                 // return code of the last fake run
    // System answers in place of the host's, when given.
    std::optional<clock_reading> clock;
    std::optional<std::string> machine_name;   // as DOS gives it, blank-padded
    std::optional<std::string> volume_label;   // found by a volume-label search
    bool no_machine_name = false;              // the name query fails
    int extended_error = 0;                    // 83: calls failed through the critical-error handler

    // Filled by the run.
    std::string standard_error;         // raw writes to handle 2
    bool critical_error_policy = false;
    std::vector<std::string> programs_run;
};

// A tail of the given text; `marker` puts a line feed after the carriage return.
std::string dos_command_tail(std::string_view text, bool marker = false);
// A block of the given strings, then the count word and the program path.
std::string dos_environment_block(const std::vector<std::string> &strings,
                                  std::string_view program_path = "C:/BIN/PROG.EXE", unsigned count = 1);

// Installs the image, runs the start routine with `program` and returns the
// exit status; the host image is back in place afterwards.
int run_simulated(simulated_process &process, int (*program)(int argc, char **argv));

// Installs the image for calls outside a start-up run (getenv, the
// environment view); the host image returns when the object ends.
class simulated_image {
public:
    explicit simulated_image(simulated_process &process);
    ~simulated_image();
    simulated_image(const simulated_image &) = delete;
    simulated_image &operator=(const simulated_image &) = delete;
};

// The block a fake program finds at a far address given to it.
void *simulated_block(uint32_t far_address);

} // namespace rt::dos
