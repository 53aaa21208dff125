// Remote mail left for the UUCP transport: three spool files per message
// (the execute file, the command file and the data file) named from the
// sequence number kept in the sequence file.  Owned by the sending side.
//
// The sequence file is read and advanced under the mailbox lock, so two
// senders never take the same number, and every spool file is created
// exclusively, never through an existing name or link.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// The fixed system name of the remote side in the command and data files.
inline constexpr std::string_view REMOTE_SYSTEM_NAME = "zeq";

// "<spool>/<letter>_<system, padded to 6 with '0'>.<seq as %03d>", mapped
// under the root directory.
std::string spool_file_name(char letter, std::string_view system, unsigned sequence);

// The sequence file's path, mapped under the root directory.
std::string sequence_file_path();

// Takes the next sequence number and advances the file; none after a report.
std::optional<unsigned> next_sequence();

struct spool_files {
    std::string execute, command, data;
};

// Writes the execute and command files for the address and returns the
// three names (the caller writes the data file with write_spool_data), or
// none after a report; nothing is left behind then.
std::optional<spool_files> uucp_spool(std::string_view address);

// Creates the data file and writes the message into it; after a failure
// (reported) no spool file of the message is left, so the transport never
// sends part of one.
bool write_spool_data(const spool_files &files, const std::string &text);

// The four lines of the execute file and the two of the command file.
std::string execute_file_text(std::string_view address, unsigned sequence);
std::string command_file_text(unsigned sequence);

} // namespace mail
