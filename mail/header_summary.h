// The one-line header summary of a message and the page of them.  Start-up
// prints the page too; owned by the display side.
#pragma once

namespace mail {

// Prints one header line for message `number`.
void header_line(unsigned number);

// Prints the page of header lines that holds the current message.
void header_page();

// The number of header lines in a page (`screen`; 0, also for a negative
// value, means from the current message to the end).
unsigned long screen_lines();

} // namespace mail
