// Ending signals: an interrupt, termination, hang-up, quit or broken pipe
// ends the program.  Before it ends, the temporary files it made are removed
// and the children it started get the same signal (a broken pipe is the
// program's own: it is not passed on); then the signal takes its default
// course, so the status tells which signal ended the program.
//
// The handler can run between any two instructions of the program, so it
// reads only lists of fixed slots, each holding nothing or a complete value,
// grown by chained blocks that are never freed.  The lists change with the
// ending signals blocked, and only the thread that runs the program takes
// signals (where a program runs on a thread of its own, the thread waiting
// for it blocks them).
#include "runtime/dos_host.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace rt::dos::host {

namespace {

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

template <typename T>
class slot_list {
public:
    void add(T value) {
        for (block *at = &first_;; at = next_block(at))
            for (std::atomic<T> &slot : at->slots) {
                T empty{};
                if (slot.compare_exchange_strong(empty, value))
                    return;
            }
    }

    // Empties the first slot whose value `matches`; the value it held, or T{}.
    template <typename Match>
    T take(Match matches) {
        for (block *at = &first_; at; at = at->next.load())
            for (std::atomic<T> &slot : at->slots) {
                T value = slot.load();
                if (value != T{} && matches(value) && slot.compare_exchange_strong(value, T{}))
                    return value;
            }
        return T{};
    }

    template <typename Visit>
    void each(Visit visit) {
        for (block *at = &first_; at; at = at->next.load())
            for (std::atomic<T> &slot : at->slots)
                if (T value = slot.load(); value != T{})
                    visit(value);
    }

private:
    struct block {
        std::atomic<T> slots[32]{};
        std::atomic<block *> next{nullptr};
    };

    static block *next_block(block *at) {
        block *next = at->next.load();
        if (next == nullptr) {
            next = new block;
            at->next.store(next);
        }
        return next;
    }

    block first_;
};

slot_list<char *> temporaries;      // absolute host names, malloc'd
slot_list<pid_t> children;
std::atomic<pid_t> owner{0};        // the process the lists belong to

void end_with_signal(int number) {
    restore_keyboard();
    if (::getpid() == owner.load()) {
        temporaries.each([](char *name) { ::unlink(name); });
        if (number != SIGPIPE)
            children.each([number](pid_t child) { ::kill(child, number); });
    }
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    ::pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(number);
}

// Takes the signal where it would end the program; a signal the program
// was started with ignored, or that it handles itself, is left alone.
void take_where_default(int number) {
    struct sigaction current;
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ending = ending_disposition();
        ::sigaction(number, &ending, nullptr);
    }
}

void start_tracking() {
    if (owner.load() == ::getpid())
        return;
    owner.store(::getpid());
    for (int number : ending_signals)
        take_where_default(number);
}

std::string absolute(const std::string &name) {
    if (!name.empty() && name[0] == '/')
        return name;
    char directory[PATH_MAX];
    if (::getcwd(directory, sizeof directory) == nullptr)
        return name;
    return std::string(directory) + "/" + name;
}

} // namespace

struct sigaction ending_disposition() {
    struct sigaction ending{};
    ending.sa_handler = end_with_signal;
    sigemptyset(&ending.sa_mask);
    for (int number : ending_signals)
        sigaddset(&ending.sa_mask, number);
    return ending;
}

bool is_ending_disposition(const struct sigaction &disposition) {
    return disposition.sa_handler == end_with_signal;
}

ending_signals_blocked::ending_signals_blocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int number : ending_signals)
        sigaddset(&blocked, number);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
}

ending_signals_blocked::~ending_signals_blocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void track_temporary(const std::string &name) {
    char *kept = ::strdup(absolute(name).c_str());
    if (kept == nullptr)
        return;
    start_tracking();
    temporaries.add(kept);
}

void forget_temporary(const std::string &name) {
    std::string full = absolute(name);
    std::free(temporaries.take([&full](char *kept) { return full == kept; }));
}

void track_child(pid_t child) {
    start_tracking();
    children.add(child);
}

void forget_child(pid_t child) {
    children.take([child](pid_t kept) { return kept == child; });
}

} // namespace rt::dos::host
