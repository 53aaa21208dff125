// The one-line header summary of a message and the page of them.  Written
// first by mail-core for start-up; owned by mail-display from then on.
#pragma once

namespace mail {

// Prints one header line for message `number`.
void header_line(unsigned number);

// Prints the page of header lines that holds the current message.
void header_page();

} // namespace mail
