// UUCP spool files and the sequence file.
#include "mail/uucp_spool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mail/mailbox_lock.h"
#include "mail/sender_identity.h"
#include "runtime/dos.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

constexpr const char *SPOOL_DIRECTORY = "/usr/spool/uucp";
constexpr const char *SEQUENCE_FILE = "/usr/lib/uucp/SEQF";
constexpr std::size_t SYSTEM_NAME_WIDTH = 6;
constexpr int SEQUENCE_DIGITS = 4;

std::string six_digits(unsigned sequence) {
    char text[16];
    std::snprintf(text, sizeof text, "%06.6u", sequence);
    return text;
}

bool write_all(int handle, const std::string &text) {
    return rt::write(handle, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
}

// The value the file holds when it opens and has 4 bytes; the file is left
// open at its start.  Otherwise it is created anew and the value is 0.
std::optional<unsigned> read_sequence(const std::string &path, int &handle) {
    handle = rt::open(path.c_str(), rt::OPEN_READ_WRITE);
    char digits[SEQUENCE_DIGITS];
    if (handle >= 0 && rt::read(handle, digits, SEQUENCE_DIGITS) == SEQUENCE_DIGITS) {
        rt::lseek(handle, 0, 0);
        return static_cast<unsigned>(std::strtoul(std::string(digits, SEQUENCE_DIGITS).c_str(), nullptr, 10));
    }
    if (handle >= 0)
        rt::close(handle);
    handle = rt::creat(path.c_str(), 0666);
    if (handle < 0) {
        rt::perrorf("%s", path.c_str());
        return std::nullopt;
    }
    return 0u;
}

bool write_spool_file(const std::string &path, const std::string &text) {
    int handle = create_spool_file(path);
    bool written = handle >= 0 && write_all(handle, text);
    if (handle >= 0 && rt::close(handle) != 0)
        written = false;
    if (!written)
        rt::perrorf("%s", path.c_str());
    return written;
}

bool names_own_machine(std::string_view address) {
    const std::string &local = local_system_name();
    return !local.empty() && address.find('!') != std::string_view::npos && address.substr(0, local.size()) == local;
}

} // namespace

std::string spool_file_name(char letter, std::string_view system, unsigned sequence) {
    std::string name = std::string(SPOOL_DIRECTORY) + "/" + letter + "_" + std::string(system);
    if (system.size() < SYSTEM_NAME_WIDTH)
        name.append(SYSTEM_NAME_WIDTH - system.size(), '0');
    char number[16];
    std::snprintf(number, sizeof number, ".%03.3u", sequence);
    return rt::map_root_path((name + number).c_str());
}

std::string sequence_file_path() { return rt::map_root_path(SEQUENCE_FILE); }

std::optional<unsigned> next_sequence() {
    std::string path = sequence_file_path();
    mailbox_lock lock;
    if (!lock.take(path.c_str()))
        return std::nullopt;
    int handle = -1;
    std::optional<unsigned> value = read_sequence(path, handle);
    if (value) {
        char next[16];
        std::snprintf(next, sizeof next, "%04.4u", *value + 1);
        bool written = rt::write(handle, next, SEQUENCE_DIGITS) == SEQUENCE_DIGITS;
        if (rt::close(handle) != 0 || !written) {
            rt::perrorf("%s", path.c_str());
            value.reset();
        }
    }
    lock.release();
    return value;
}

std::string execute_file_text(std::string_view address, unsigned sequence) {
    std::string data = "D." + std::string(REMOTE_SYSTEM_NAME) + six_digits(sequence);
    return "U " + login_name() + " " + local_system_name() + "\n" + "F " + data + "\n" + "I " + data + "\n" +
           "C rmail " + std::string(address) + "\n";
}

std::string command_file_text(unsigned sequence) {
    const std::string &user = login_name();
    std::string remote = std::string(REMOTE_SYSTEM_NAME) + six_digits(sequence);
    std::string local = local_system_name() + six_digits(sequence);
    return "S  D." + remote + " D." + remote + " " + user + " - D." + remote + " 666 " + user + "\n" + "S  D." +
           local + " X." + local + " " + user + " - D." + local + " 666 " + user + "\n";
}

int create_spool_file(const std::string &path) {
    return static_cast<int>(rt::dos::check(rt::dos::image().create_new(path.c_str())));
}

std::optional<std::string> uucp_spool(std::string_view address) {
    if (names_own_machine(address)) {
        std::fputs("sending to your own machine\n", stdout);
        return std::nullopt;
    }
    std::optional<unsigned> sequence = next_sequence();
    if (!sequence)
        return std::nullopt;
    if (!write_spool_file(spool_file_name('D', local_system_name(), *sequence), execute_file_text(address, *sequence)))
        return std::nullopt;
    if (!write_spool_file(spool_file_name('C', REMOTE_SYSTEM_NAME, *sequence), command_file_text(*sequence)))
        return std::nullopt;
    return spool_file_name('D', REMOTE_SYSTEM_NAME, *sequence);
}

} // namespace mail
