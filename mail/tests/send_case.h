// Program-level cases for sending: the harness's cases, built in the
// sending fixture and compared after the sending date of every "From " line
// written has been replaced by {DATE} (the date is the clock's).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "tests/harness/program_case.h"

namespace send_test {

// "From me Thu Jul 20 12:34 GMT 1989" becomes "From me {DATE}".
inline std::string normalise_dates(const std::string &text) {
    static const std::regex date(
        R"((From \S+ )[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2} \S+ [0-9]{4})");
    return std::regex_replace(text, date, "$1{DATE}");
}

// A case of mail in the sending fixture: LOGNAME=me, TZ=GMT, SHELL=/bin/sh, ROOTDIR
// under the scratch directory with usr/mail, usr/spool/uucp and
// usr/lib/uucp, so that mailboxes live in {DIR}/root/usr/mail.  Standard
// output, standard error and the status are expected empty and 0 unless
// set.
struct mail_case {
    harness::ProgramCase c;

    mail_case(std::string name, std::vector<std::string> args, std::string input) {
        c.name = std::move(name);
        c.program = "mail";
        c.args = std::move(args);
        c.stdin_text = std::move(input);
        c.env = {"LOGNAME=me", "ROOTDIR={DIR}/root", "TZ=GMT", "SHELL=/bin/sh"};
        for (const char *folder : {"root/usr/mail", "root/usr/spool/uucp", "root/usr/lib/uucp"})
            directory(folder);
    }
    mail_case &env(std::string setting) { return c.env.push_back(std::move(setting)), *this; }
    mail_case &without_env(const std::string &prefix) {
        std::erase_if(c.env, [&](const std::string &e) { return e.rfind(prefix, 0) == 0; });
        return *this;
    }
    mail_case &file(std::string path, std::string content, int mode = 0644) {
        harness::FileSpec f;
        f.path = std::move(path);
        f.content = std::move(content);
        f.mode = mode;
        return c.files.push_back(std::move(f)), *this;
    }
    mail_case &directory(std::string path) {
        harness::FileSpec f;
        f.path = std::move(path);
        f.mode = 0755;
        f.is_directory = true;
        return c.files.push_back(std::move(f)), *this;
    }
    // A script that appends its arguments (one per line) to {DIR}/<name>.args
    // and its standard input to {DIR}/<name>.input.
    mail_case &recording_script(const std::string &name) {
        return file(name,
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{DIR}/" + name + ".args'\ncat >> '{DIR}/" + name +
                        ".input'\n",
                    0755);
    }
    mail_case &out(std::string text) { return c.expected_stdout = std::move(text), *this; }
    mail_case &any_out() { return c.expected_stdout.reset(), *this; }
    mail_case &err(std::string text) { return c.expected_stderr = std::move(text), *this; }
    mail_case &status(int status) { return c.expected_status = status, *this; }
    mail_case &expect(std::string path, std::string content) {
        harness::FileSpec f;
        f.path = std::move(path);
        f.content = std::move(content);
        return c.expected_files.push_back(std::move(f)), *this;
    }
    mail_case &absent(std::string path) { return c.absent_files.push_back(std::move(path)), *this; }
    mail_case &argv0(std::string name) { return c.argv0 = std::move(name), *this; }
    operator harness::ProgramCase() const { return c; }
};

// The local system name as the program makes it: the host name without
// dots, in small letters, cut to 8 and then to 6 characters.
inline std::string local_system_name() {
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string name;
    for (const char *at = host; *at != '\0' && at < host + 15 && name.size() < 8; ++at)
        if (*at != '.')
            name += static_cast<char>(*at >= 'A' && *at <= 'Z' ? *at - 'A' + 'a' : *at);
    return name.substr(0, 6);
}

// Runs a case and checks it like harness::expect_case, with the dates of
// standard output and of the expected files normalised.
inline void expect_sent(const harness::ProgramCase &c) {
    SCOPED_TRACE("case \"" + c.name + "\"");
    harness::RunResult r = harness::run_case(c);
    EXPECT_FALSE(r.timed_out);
    if (c.expected_stdout) {
        EXPECT_EQ(harness::substitute(*c.expected_stdout, r.directory), normalise_dates(r.stdout_text))
            << "standard output";
    }
    if (c.expected_stderr) {
        EXPECT_EQ(harness::substitute(*c.expected_stderr, r.directory), r.stderr_text) << "standard error";
    }
    EXPECT_EQ(c.expected_status, r.status) << "exit status; stderr was: " << r.stderr_text;
    for (const harness::FileSpec &f : c.expected_files) {
        std::string path = r.directory + "/" + harness::substitute(f.path, r.directory);
        EXPECT_TRUE(std::filesystem::exists(path)) << "missing file " << f.path;
        EXPECT_EQ(harness::substitute(f.content, r.directory), normalise_dates(harness::read_file(path)))
            << "contents of " << f.path;
    }
    for (const std::string &name : c.absent_files)
        EXPECT_FALSE(std::filesystem::exists(r.directory + "/" + harness::substitute(name, r.directory)))
            << "file should not exist: " << name;
    harness::remove_directory(r.directory);
}

inline void expect_sent_cases(std::span<const harness::ProgramCase> cases) {
    for (const harness::ProgramCase &c : cases)
        expect_sent(c);
}

} // namespace send_test
