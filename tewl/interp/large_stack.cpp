// The evaluator recurses once per user-function call; 30000 nested calls
// need far more than the host's default 8 MB main stack, so the whole run
// happens on a thread whose stack is reserved up front (the memory is only
// committed as the recursion reaches it).  The C++ library cannot size a
// thread's stack, so this one file uses the host's thread interface.
#include "tewl/interp/large_stack.h"

#include <pthread.h>

namespace {

constexpr unsigned long STACK_RESERVE = 1024ul * 1024 * 1024;

struct entry_call {
    void (*entry)(int, char **);
    int argc;
    char **argv;
};

void *run_entry(void *argument) {
    entry_call *call = static_cast<entry_call *>(argument);
    call->entry(call->argc, call->argv);
    return nullptr;
}

} // namespace

void run_on_large_stack(void (*entry)(int, char **), int argc, char **argv) {
    entry_call call{entry, argc, argv};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) == 0 && pthread_attr_setstacksize(&attributes, STACK_RESERVE) == 0 &&
        pthread_create(&thread, &attributes, run_entry, &call) == 0) {
        pthread_attr_destroy(&attributes);
        pthread_join(thread, nullptr);
        return;
    }
    entry(argc, argv);
}
