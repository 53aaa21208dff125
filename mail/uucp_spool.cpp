// UUCP spool files and the sequence file.
#include "mail/uucp_spool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mail/mailbox_lock.h"
#include "mail/login_name.h"
#include "mail/sender_identity.h"
#include "runtime/file_locks.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

constexpr const char *SPOOL_DIRECTORY = "/usr/spool/uucp";
constexpr const char *SEQUENCE_FILE = "/usr/lib/uucp/SEQF";
constexpr std::size_t SYSTEM_NAME_WIDTH = 6;
constexpr int SEQUENCE_DIGITS = 4;

// Pads with zeros to at least six digits, so 42 becomes "000042"; the names inside the execute and
// command files use this form, while spool_file_name pads to three.
std::string six_digits(unsigned sequence) {
    char text[16];
    std::snprintf(text, sizeof text, "%.6u", sequence);
    return text;
}

// The 4 digits the file holds, or 0 when it holds fewer (a new file).
unsigned read_sequence(int handle) {
    char digits[SEQUENCE_DIGITS];
    if (rt::read(handle, digits, SEQUENCE_DIGITS) != SEQUENCE_DIGITS)
        return 0;
    // The four bytes carry no terminating null, so they pass through a string before strtoul;
    // "0041" gives 41.
    return static_cast<unsigned>(std::strtoul(std::string(digits, SEQUENCE_DIGITS).c_str(), nullptr, 10));
}

enum class spool_write { written, not_created, not_written };

// Creates a spool file exclusively and fills it; a file that could not be
// filled whole is removed again.
spool_write write_new_file(const std::string &path, const std::string &text) {
    int handle = rt::create_new_file(path.c_str(), false);
    if (handle < 0)
        return spool_write::not_created;
    bool written = rt::write_all(handle, text.data(), text.size());
    // A close that fails counts as a failed write, because some systems report a delayed write
    // error only there.
    if (rt::close(handle) != 0)
        written = false;
    if (written)
        return spool_write::written;
    // The unlink may change the error number, and the callers print it afterwards, so it is kept
    // across the removal.
    int saved = rt::error_number;
    rt::unlink(path.c_str());
    rt::error_number = saved;
    return spool_write::not_written;
}

bool write_spool_file(const std::string &path, const std::string &text) {
    if (write_new_file(path, text) == spool_write::written)
        return true;
    rt::perrorf("%s", path.c_str());
    return false;
}

// Takes back the execute and command files.
void remove_control_files(const spool_files &files) {
    rt::unlink(files.execute.c_str());
    rt::unlink(files.command.c_str());
}

bool names_own_machine(std::string_view address) {
    const std::string &local = local_system_name();
    // An empty local name has to be ruled out first: its empty prefix would equal the start of any
    // address, and all mail with a '!' would be refused. With the local name "abc", "abc!joe" is
    // refused and plain "joe" is not.
    return !local.empty() && address.find('!') != std::string_view::npos && address.substr(0, local.size()) == local;
}

} // namespace

// For 'C', "zeq" and 7 the result, before root mapping, is "/usr/spool/uucp/C_zeq000.007". A
// system name longer than six characters is kept whole.
std::string spool_file_name(char letter, std::string_view system, unsigned sequence) {
    std::string name = std::string(SPOOL_DIRECTORY) + "/" + letter + "_" + std::string(system);
    if (system.size() < SYSTEM_NAME_WIDTH)
        name.append(SYSTEM_NAME_WIDTH - system.size(), '0');
    char number[16];
    std::snprintf(number, sizeof number, ".%.3u", sequence);
    return rt::map_root_path((name + number).c_str());
}

std::string sequence_file_path() { return rt::map_root_path(SEQUENCE_FILE); }

// The file is opened (created when missing) by the lock itself and read and
// rewritten through the lock's handle, so no other handle can drop the lock.
std::optional<unsigned> next_sequence() {
    std::string path = sequence_file_path();
    mailbox_lock lock;
    lock_result taken = take_mailbox_lock(path.c_str(), true, lock);
    if (taken != LOCK_TAKEN) {
        report_lock_failure(taken, path.c_str(), "%s");
        return std::nullopt;
    }
    // The value read is the one handed out, and the file receives its successor: "0041" returns 41
    // and leaves "0042", while a new file returns 0 and leaves "0001".
    unsigned value = read_sequence(lock.handle);
    char next[16];
    std::snprintf(next, sizeof next, "%.4u", value + 1);
    // Reading moved the position past the digits, so without the seek the new number would land
    // behind the old one.
    bool written = rt::lseek(lock.handle, 0, 0) == 0 && rt::write(lock.handle, next, SEQUENCE_DIGITS) == SEQUENCE_DIGITS;
    release_mailbox_lock(lock);
    if (!written) {
        rt::perrorf("%s", path.c_str());
        return std::nullopt;
    }
    return value;
}

std::string execute_file_text(std::string_view address, unsigned sequence) {
    std::string data = "D." + std::string(REMOTE_SYSTEM_NAME) + six_digits(sequence);
    return "U " + std::string(login_name()) + " " + local_system_name() + "\n" + "F " + data + "\n" + "I " + data + "\n" +
           "C rmail " + std::string(address) + "\n";
}

// The first line sends the data file under its own name. The second sends the local "D." file,
// which holds the execute text, under an "X." name: for local system "abc" and sequence 42,
// "D.abc000042" goes out as "X.abc000042".
std::string command_file_text(unsigned sequence) {
    const std::string user = login_name();
    std::string remote = std::string(REMOTE_SYSTEM_NAME) + six_digits(sequence);
    std::string local = local_system_name() + six_digits(sequence);
    return "S  D." + remote + " D." + remote + " " + user + " - D." + remote + " 666 " + user + "\n" + "S  D." +
           local + " X." + local + " " + user + " - D." + local + " 666 " + user + "\n";
}

std::optional<spool_files> uucp_spool(std::string_view address) {
    // Checked before next_sequence, so a refused address uses up no number.
    if (names_own_machine(address)) {
        std::fputs("sending to your own machine\n", stdout);
        return std::nullopt;
    }
    std::optional<unsigned> sequence = next_sequence();
    if (!sequence)
        return std::nullopt;
    // The order follows the members execute, command, data. The execute and data files share the
    // letter 'D' and the number, so only the system name tells them apart.
    spool_files files{spool_file_name('D', local_system_name(), *sequence),
                      spool_file_name('C', REMOTE_SYSTEM_NAME, *sequence),
                      spool_file_name('D', REMOTE_SYSTEM_NAME, *sequence)};
    if (!write_spool_file(files.execute, execute_file_text(address, *sequence)))
        return std::nullopt;
    if (!write_spool_file(files.command, command_file_text(*sequence))) {
        // The execute file already exists at this point and would otherwise stay behind without
        // its command file. The sequence number is not given back.
        rt::unlink(files.execute.c_str());
        return std::nullopt;
    }
    return files;
}

bool write_spool_data(const spool_files &files, const std::string &text) {
    switch (write_new_file(files.data, text)) {
    case spool_write::written:
        return true;
    case spool_write::not_created:
        rt::perrorf("creating UUCP spool file \"%s\"", files.data.c_str());
        break;
    case spool_write::not_written:
        rt::perrorf("writing mailbox \"%s\"", files.data.c_str());
        break;
    }
    // Comes after the report, since these unlinks could replace the error number that perrorf
    // prints. A partly written data file has already been removed by write_new_file.
    remove_control_files(files);
    return false;
}

} // namespace mail
