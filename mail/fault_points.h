// Fault injection for the tests that prove no mail is lost.  Inert unless
// the environment variable MAIL_FAULT names a point:
//   MAIL_FAULT=<point>        the process dies with SIGKILL at that point;
//   MAIL_FAULT=<point>:fail   the write at that point fails as on a full disk;
//   MAIL_FAULT=<point>:term   the process gets SIGTERM at that point.
// Owned by the core.
#pragma once

namespace mail {

// Dies at once when the point is armed for killing.
void fault_point(const char *point);

// True (with rt::error_number set to "no space") when the point is armed
// for a failing write.
bool fault_write_fails(const char *point);

} // namespace mail
