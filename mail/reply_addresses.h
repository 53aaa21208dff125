// The address rewriting of replies: a recipient named in the answered
// message is made relative to that message's sender, and UUCP paths can be
// converted to the internet form.  Owned by the sending side.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// A bare name as the sender's site would name it: with the sender's
// "@domain" or its "host!" path; at most 199 characters, else the word
// unchanged.  A word that is an address already (holds '@' or '!') is
// left as it is.
std::string reply_address(std::string_view word, std::string_view sender);

// host!user as user@host.UUCP when `converting` (at most 49 characters);
// otherwise, or for an address with '@' or without '!', the address.
std::string internet_address(std::string_view address, bool converting);

} // namespace mail
