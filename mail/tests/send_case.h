// Program-level cases for sending: the harness's cases, compared after the
// sending date of every "From " line written has been replaced by {DATE}
// (the date is the clock's), and the sending fixture: ROOTDIR under the
// scratch directory with its mail and spool folders, a login name, and a
// recording script that stands in for `sendmail`.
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

// LOGNAME=me, TZ=GMT and ROOTDIR, so that mailboxes live in
// {DIR}/root/usr/mail; then `more`.
inline std::vector<std::string> sending_environment(std::vector<std::string> more = {}) {
    std::vector<std::string> all = {"LOGNAME=me", "ROOTDIR={DIR}/root", "TZ=GMT"};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// The folders under the root (usr/mail, usr/spool/uucp, usr/lib/uucp); then `more`.
inline std::vector<harness::FileSpec> sending_files(std::vector<harness::FileSpec> more = {}) {
    std::vector<harness::FileSpec> all = {{.path = "root/usr/mail", .mode = 0755, .is_directory = true},
                                          {.path = "root/usr/spool/uucp", .mode = 0755, .is_directory = true},
                                          {.path = "root/usr/lib/uucp", .mode = 0755, .is_directory = true}};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A script that appends its arguments (one per line) to {DIR}/<name>.args
// and its standard input to {DIR}/<name>.input.
inline harness::FileSpec recording_script(const std::string &name) {
    return {.path = name,
            .content = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{DIR}/" + name + ".args'\ncat >> '{DIR}/" + name +
                       ".input'\n",
            .mode = 0755};
}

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
    if (c.expected_stdout)
        EXPECT_EQ(harness::substitute(*c.expected_stdout, r.directory), normalise_dates(r.stdout_text))
            << "standard output";
    if (c.expected_stderr)
        EXPECT_EQ(harness::substitute(*c.expected_stderr, r.directory), r.stderr_text) << "standard error";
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
