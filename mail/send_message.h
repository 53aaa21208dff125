// Sending one composed message to the recipient lists of address_list.h,
// and the file that keeps a copy of it.  Owned by the sending side;
// sending.h is the entry of sending mode.
#pragma once

#include <string>

namespace mail {

// 0 when every recipient was served, 1 otherwise (the text is then in DEAD).
// The recipient lists and the subject are empty afterwards.
int send_message(const char *subject);

// `record`, placed in the folder directory when `outfolder` is on.
std::string record_path();

} // namespace mail
