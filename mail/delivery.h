// Delivery of one composed message to one recipient: the first rule that
// applies picks the target (the record file, a command after '|', the
// `sendmail` command, the host's mail transport where mail works on the
// host's own places (ROOTDIR unset) and the host has one, UUCP spool files
// for an address with '!', '@' or '%', else the local user's mailbox or,
// for a name with ':', '/' or '\\', that file).  Mailboxes and files are appended to under the mailbox lock and
// cut back on a failed write, so a failure never leaves half a message.
// Owned by the sending side.
#pragma once

#include <string_view>

#include "mail/address_list.h"

namespace mail {

enum class delivery_target { command, sendmail, transport, uucp, mailbox };

// The rule that applies to an address (for a recipient, not the record).
delivery_target choose_target(std::string_view address);

// Whether an address taken from a message header may be delivered: never
// when it would select a command or a file, nor when it would reach the
// delivery command or UUCP as an option word.
bool header_address_is_safe(std::string_view address);

// 0 delivered, 1 failed (the reason has been reported).  `body` is the
// composed text.
int deliver(const address &recipient, std::string_view body);
int deliver_record(const char *path, std::string_view body);

} // namespace mail
