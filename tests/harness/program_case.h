// One harness for the program-level tests of every program in the suite.
//
// A case names a program built into build/bin, its arguments, standard
// input, environment and the files to create; the program runs in a fresh
// scratch directory (its current directory) and the case states the
// standard output, standard error and exit status it must give.  In every
// text of a case (arguments, environment, file contents, expectations)
// "{DIR}" stands for the scratch directory and "{BIN}" for build/bin.
//
//   const harness::ProgramCase cases[] = {
//       {.name = "valid", .program = "pathlint", .args = {"abc.txt"}, .expected_status = 0},
//   };
//   TEST(Pathlint, Cases) { harness::expect_cases(cases); }
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace harness {

struct FileSpec {
    std::string path;      // relative to the scratch directory; parents are created
    std::string content;
    int mode = 0644;       // permission bits; a directory when is_directory is set
    bool is_directory = false;
};

struct ProgramCase {
    std::string name;
    std::string program;                      // file name in build/bin (see program_path)
    std::vector<std::string> args;            // after argument 0
    std::string stdin_text;
    std::vector<std::string> env;             // "NAME=value" added to the base environment
    std::vector<FileSpec> files;              // created before the run
    std::optional<std::string> expected_stdout = std::string();   // nullopt: not checked
    std::optional<std::string> expected_stderr = std::string();   // nullopt: not checked
    int expected_status = 0;
    std::vector<FileSpec> expected_files;     // contents checked after the run
    std::vector<std::string> absent_files;    // must not exist after the run
    std::string argv0;                        // argument 0; empty means the program's path
    // The size in bytes a file may grow to (the host's file size limit), 0
    // for none: a write beyond it fails as it would on a full disk.
    long file_size_limit = 0;
    // Standard output goes to this file (relative to the scratch directory,
    // or a device such as /dev/full) instead of the pipe; empty for the pipe.
    std::string stdout_file;
};

struct RunResult {
    std::string stdout_text;
    std::string stderr_text;
    int status = -1;          // exit status, or 128 + signal number
    bool timed_out = false;
    std::string directory;    // the scratch directory (removed by the caller's fixture)
};

// The base environment every case starts from: PATH, HOME and TMPDIR
// pointing into the scratch directory, LANG=C.  No ROOTDIR, SHELL or TZ
// unless the case sets them.
std::vector<std::string> base_environment(const std::string &directory);

std::string bin_dir();
// Where a program is run from: its test build (build/test-bin/programs),
// where it has one, else build/bin; always build/bin when SUITE_BIN_DIR
// names the programs to test.
std::string program_path(const std::string &program);
std::string source_dir();

// Runs the case in a new scratch directory and leaves the directory in place
// so the caller can inspect the files; the caller removes it with
// remove_directory.
RunResult run_case(const ProgramCase &c);
void remove_directory(const std::string &directory);

// Runs the case and reports every mismatch as a GoogleTest failure.
void expect_case(const ProgramCase &c);
void expect_cases(std::span<const ProgramCase> cases);

std::string substitute(const std::string &text, const std::string &directory);
std::string read_file(const std::string &path);

} // namespace harness
