// The DOS start of a child, as a DOS image passes it on: the environment
// block with the '~' argument entries and the command tail.  The simulated
// image's fake programs build it from the request they are given, so tests
// see exactly what a DOS child would receive.
#pragma once

#include <string>

#include "runtime/dos.h"

namespace rt::dos {

// The block: for every argument, argument 0 included, '~', the argument and
// a NUL; then the environment strings, each with its NUL; then one more NUL.
std::string child_environment_block(char *const argv[], char *const envp[]);

// The tail: the arguments from argument 1 on, each after one space, as long
// as the text stays within 124 characters (an argument that would make it
// longer is left out with all that follow); then carriage return and line
// feed, the marker of the environment argument convention.  The length
// byte counts the text only.
std::string child_command_tail(char *const argv[]);

struct dos_child_start {
    std::string environment_block;
    std::string command_tail;
};

// Both, with the block taken from the image's memory in 16-byte units as
// DOS does: 0, or -8 (insufficient memory) when the image has none.
long build_dos_child_start(const program_request &request, dos_child_start &start);

} // namespace rt::dos
