// Programs that recurse deeply (tewl allows 30000 nested function calls)
// need far more than the host's default main stack, so their work runs on a
// stack reserved up front.  The C++ library cannot switch stacks, so this
// host file uses the host's interfaces.
//
// The stack is a mapping of its own that the process's one thread switches
// to: a second thread would make every read and write of the program share
// its file table and its memory map with the thread waiting for it, and pay
// for that in each call (a copy of 30 MB to /dev/null took 3-7% longer).
// Under AddressSanitizer, which does not follow such a switch, the work runs
// on a thread instead, and signals go to that thread (its handlers may jump
// within it, and the ending signals' lists are changed by it): the thread
// that waits for it holds them all back.
#include "runtime/large_stack.h"

#include <csignal>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define SUITE_STACK_ON_A_THREAD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_STACK_ON_A_THREAD 1
#endif
#endif

namespace {

struct entry_call {
    void (*entry)(int, char **);
    int argc;
    char **argv;
    sigset_t signals;   // the caller's mask, which the program runs with
};

#ifdef SUITE_STACK_ON_A_THREAD

void *run_entry(void *argument) {
    entry_call *call = static_cast<entry_call *>(argument);
    pthread_sigmask(SIG_SETMASK, &call->signals, nullptr);
    call->entry(call->argc, call->argv);
    return nullptr;
}

bool run_on_reserved_stack(entry_call &call, unsigned long bytes) {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &call.signals);
    pthread_attr_t attributes;
    pthread_t thread;
    bool ran = false;
    if (pthread_attr_init(&attributes) == 0) {
        if (pthread_attr_setstacksize(&attributes, bytes) == 0 &&
            pthread_create(&thread, &attributes, run_entry, &call) == 0) {
            ran = true;
            pthread_join(thread, nullptr);
        }
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &call.signals, nullptr);
    return ran;
}

#else

// makecontext passes int arguments only: the call's address goes through a
// variable of this file, set just before the switch.
entry_call *current_call;

void run_entry() { current_call->entry(current_call->argc, current_call->argv); }

bool run_on_reserved_stack(entry_call &call, unsigned long bytes) {
    // Reserved, not committed: pages are given as the stack grows into
    // them.  The lowest page is made inaccessible, so that running off the end
    // faults rather than writes over whatever lies below.
    void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (memory == MAP_FAILED)
        return false;
    long page = sysconf(_SC_PAGESIZE);
    ucontext_t caller, program;
    if (mprotect(memory, static_cast<size_t>(page), PROT_NONE) != 0 || getcontext(&program) != 0) {
        munmap(memory, bytes);
        return false;
    }
    program.uc_stack.ss_sp = memory;
    program.uc_stack.ss_size = bytes;
    program.uc_link = &caller;
    makecontext(&program, run_entry, 0);
    current_call = &call;
    bool ran = swapcontext(&caller, &program) == 0;
    munmap(memory, bytes);
    return ran;
}

#endif

} // namespace

namespace rt {

void run_on_large_stack(void (*entry)(int, char **), int argc, char **argv, unsigned long bytes) {
    entry_call call{entry, argc, argv, {}};
    if (!run_on_reserved_stack(call, bytes))
        entry(argc, argv);
}

} // namespace rt
