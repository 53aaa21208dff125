// The entry to sending: sending mode and the `mail` command hand their
// recipient words here.  Owned by the sending side.
#pragma once

namespace mail {

// Sends one message composed from standard input to the null-ended words;
// 0 delivered, 1 failed.
int send_to(char *const *words, const char *subject);

} // namespace mail
