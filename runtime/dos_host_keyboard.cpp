// The host image's keyboard, and the size of its screen (the terminal's
// window).  Keys come from the controlling terminal (standard input when
// there is none), read without echo.  The terminal is switched for as long
// as the keyboard is held (one read, or a whole hold), with its own line
// editing, echo and signal keys off, so every key typed meanwhile reaches
// the reader as DOS would give it.  The signal keys act here instead: the
// interrupt key delivers the break (SIGINT) and is reported as -2, the quit
// key sends SIGQUIT, the suspend key stops the program with the terminal put
// back as it was.
#include "runtime/dos_host.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace rt::dos::host {

namespace {

constexpr int END_OF_INPUT = -1;
constexpr int INTERRUPT_KEY = -2;

// The held terminal: its handle (-1 when none is held), whether the hold
// opened that handle, and the terminal's mode before the hold.  The handle
// is stored last, so a signal handler that sees it sees the mode too.
std::atomic<int> held_handle{-1};
bool handle_opened = false;
struct termios mode_before;
unsigned hold_depth = 0;

struct termios key_by_key(const struct termios &mode) {
    struct termios raw = mode;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void hold(bool held) {
    if (held) {
        if (hold_depth++ > 0)
            return;
        int terminal = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
        int handle = terminal >= 0 ? terminal : 0;
        if (::tcgetattr(handle, &mode_before) != 0) {
            if (terminal >= 0)
                ::close(terminal);
            return;     // no terminal: keys are read as they come
        }
        handle_opened = terminal >= 0;
        struct termios raw = key_by_key(mode_before);
        ::tcsetattr(handle, TCSANOW, &raw);
        held_handle.store(handle);
        return;
    }
    if (hold_depth == 0 || --hold_depth > 0)
        return;
    int handle = held_handle.exchange(-1);
    if (handle < 0)
        return;
    ::tcsetattr(handle, TCSANOW, &mode_before);
    if (handle_opened)
        ::close(handle);
}

int read_byte(int handle) {
    unsigned char key;
    ssize_t done;
    do
        done = ::read(handle, &key, 1);
    while (done < 0 && errno == EINTR);
    return done == 1 ? key : END_OF_INPUT;
}

// The terminal's signal key `which` (VINTR, VQUIT, VSUSP), when it has one.
bool is_signal_key(int key, int which) {
    cc_t c = mode_before.c_cc[which];
    return (mode_before.c_lflag & ISIG) && c != _POSIX_VDISABLE && key == c;
}

int read_held_key(int handle) {
    for (;;) {
        int key = read_byte(handle);
        if (key < 0)
            return key;
        if (is_signal_key(key, VINTR)) {
            ::raise(SIGINT);
            return INTERRUPT_KEY;
        }
        if (is_signal_key(key, VQUIT)) {
            ::raise(SIGQUIT);
            continue;
        }
        if (is_signal_key(key, VSUSP)) {
            ::tcsetattr(handle, TCSANOW, &mode_before);
            ::raise(SIGTSTP);
            struct termios raw = key_by_key(mode_before);
            ::tcsetattr(handle, TCSANOW, &raw);
            continue;
        }
        return key;
    }
}

int read_key() {
    hold(true);
    int handle = held_handle.load();
    int key = handle >= 0 ? read_held_key(handle) : read_byte(0);
    hold(false);
    return key;
}

int screen_rows(int handle) {
    struct winsize size;
    if (::ioctl(handle, TIOCGWINSZ, &size) != 0 || size.ws_row == 0)
        return -1;
    return size.ws_row;
}

} // namespace

void restore_keyboard() {
    int handle = held_handle.load();
    if (handle >= 0)
        ::tcsetattr(handle, TCSANOW, &mode_before);
}

void install_keyboard_services(services &table) {
    table.read_key = read_key;
    table.hold_keyboard = hold;
    table.screen_rows = screen_rows;
}

} // namespace rt::dos::host
