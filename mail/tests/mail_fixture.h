// Shared pieces of mail's program-level cases: a user joe whose system
// mailbox lives under ROOTDIR in the scratch directory, HOME the scratch
// directory itself (so MBOX is {DIR}/mbox), and three small messages.
#pragma once

#include <string>
#include <utility>

#include "tests/harness/program_case.h"

namespace mail_test {

inline const std::string kBox = "root/usr/mail/joe";
inline const std::string kBoxPath = "{DIR}/root/usr/mail/joe";

// New, unread (Status: O) and read (Status: RO).
inline const std::string kNew = "From alice Mon Dec 21 10:00:00 2026\nSubject: lunch\n\nbody one\n\n";
inline const std::string kUnread =
    "From bob Mon Dec 21 11:00:00 2026\nStatus: O\nSubject: RE: minutes\n\nbody two\n\n";
inline const std::string kRead = "From carol Mon Dec 21 12:00:00 2026\nStatus: RO\nSubject: report\n\nbody three\n\n";

// The same messages as mail writes them back.
inline const std::string kNewHeld =
    "From alice Mon Dec 21 10:00:00 2026\nSubject: lunch\nStatus: O\n\nbody one\n\n";
inline const std::string kUnreadHeld = kUnread;
inline const std::string kReadKept = kRead;

inline harness::FileSpec file(std::string path, std::string content) {
    return {.path = std::move(path), .content = std::move(content), .mode = 0644, .is_directory = false};
}

// mail in reading mode for joe with `mailbox` as his system mailbox (none
// when empty) and `input` as the commands.
inline harness::ProgramCase reading(std::string name, std::string input, std::string mailbox) {
    harness::ProgramCase c;
    c.name = std::move(name);
    c.program = "mail";
    c.stdin_text = std::move(input);
    c.env = {"ROOTDIR={DIR}/root", "LOGNAME=joe"};
    if (!mailbox.empty())
        c.files.push_back(file(kBox, std::move(mailbox)));
    else
        c.files.push_back({.path = "root/usr/mail", .content = "", .mode = 0755, .is_directory = true});
    return c;
}

// The banner and summary printed when reading mode starts.
inline std::string banner(const std::string &summary) {
    return "mail version 3.1 89.07.20  Type ? for help.\n\"" + kBoxPath + "\": " + summary + "\n";
}

} // namespace mail_test
