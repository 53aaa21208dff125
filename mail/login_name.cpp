// The login name, taken from LOGNAME once.
#include "mail/login_name.h"

#include <cstdio>

#include "mail/program_state.h"
#include "runtime/startup.h"

namespace mail {

const char *login_name() {
    static const char *name = nullptr;
    if (name == nullptr) {
        name = rt::getenv("LOGNAME");
        if (name == nullptr) {
            std::fputs("mail: you must set \"LOGNAME\" to use mail\n", stderr);
            leave_program(1);
        }
    }
    return name;
}

} // namespace mail
