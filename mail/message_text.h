// The text of a message as it is delivered: the "From " line with the login
// name and the sending date (and " remote from <system>" for UUCP), the To:,
// Subject: and Cc: lines, the separator line, the composed body and one more
// newline.  The Bcc list is never written.  Owned by the sending side.
#pragma once

#include <string>
#include <string_view>

namespace mail {

enum class message_route { local, remote };

std::string delivered_text(std::string_view body, message_route route);

} // namespace mail
