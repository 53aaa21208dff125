// Taking an editor's text back as a message: the text is appended to the
// edited-message file and the message's record then describes it there.
// Owned by the display side (edited_text.cpp); used by edit and visual.
#pragma once

#include <cstdio>
#include <string>

#include "mail/message_table.h"

namespace mail {

// Lines before the first "From " line are dropped; a text without any gets
// the message's own "From " line in front, and a later line beginning
// "From " is written as ">From ", so the text stays one message.  The
// sender, date and subject are taken as loading takes them, the counts are
// those of the lines kept.  False (the record unchanged) when the file could
// not be written and flushed.
bool take_edited_text(message_record &m, std::string text, std::FILE *edited_file);

} // namespace mail
