// What only the test build of mail does (the tests run that build; the
// installed program has none of it).  Owned by the core.
//
// Fault injection for the tests that prove no mail is lost, inert unless
// the environment variable MAIL_FAULT names a point:
//   MAIL_FAULT=<point>        the process dies with SIGKILL at that point;
//   MAIL_FAULT=<point>:fail   the write at that point fails as on a full disk;
//   MAIL_FAULT=<point>:term   the process gets SIGTERM at that point;
//   MAIL_FAULT=<point>:int    the process gets SIGINT (Ctrl-C) at that point.
// And MAIL_LOCK_WAIT=<milliseconds> shortens every lock deadline, so the
// tests of a busy lock need not wait the full deadline.
#pragma once

#include <chrono>

namespace mail {

// Dies at once when the point is armed for killing.
void fault_point(const char *point);

// True (with rt::error_number set to "no space") when the point is armed
// for a failing write.
bool fault_write_fails(const char *point);

// How long a lock is waited for: `normal`, or MAIL_LOCK_WAIT in the test build.
std::chrono::milliseconds lock_wait(std::chrono::milliseconds normal);

} // namespace mail
