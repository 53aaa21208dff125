// Programs that recurse deeply (tewl allows 30000 nested function calls)
// need far more than the host's default main stack, so their work runs on a
// thread whose stack is reserved up front.  The C++ library cannot size a
// thread's stack, so this host file uses the host's thread interface.
// Signals go to the thread that runs the program (its handlers may jump
// within it, and the ending signals' lists are changed by it): the thread
// that waits for it holds them all back.
#include "runtime/large_stack.h"

#include <csignal>
#include <pthread.h>

namespace {

struct entry_call {
    void (*entry)(int, char **);
    int argc;
    char **argv;
    sigset_t signals;   // the caller's mask, which the program runs with
};

void *run_entry(void *argument) {
    entry_call *call = static_cast<entry_call *>(argument);
    pthread_sigmask(SIG_SETMASK, &call->signals, nullptr);
    call->entry(call->argc, call->argv);
    return nullptr;
}

} // namespace

namespace rt {

void run_on_large_stack(void (*entry)(int, char **), int argc, char **argv, unsigned long bytes) {
    entry_call call{entry, argc, argv, {}};
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &call.signals);
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, bytes) == 0 &&
        pthread_create(&thread, &attributes, run_entry, &call) == 0) {
        pthread_attr_destroy(&attributes);
        pthread_join(thread, nullptr);
        pthread_sigmask(SIG_SETMASK, &call.signals, nullptr);
        return;
    }
    pthread_sigmask(SIG_SETMASK, &call.signals, nullptr);
    entry(argc, argv);
}

} // namespace rt
