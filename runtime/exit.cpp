// The one way out of a program after start-up.
#include <cstdio>
#include <cstdlib>

#include "runtime/dos.h"
#include "runtime/startup.h"

namespace rt {

void exit(int status) {
    // Output that could not be written is a failure even when the program
    // thought it had succeeded.
    if (std::fflush(nullptr) != 0 && status == 0)   // every open stream
        status = 1;
    dos::image().terminate(status & 0xFF);
    std::abort();           // terminate does not return on a real image
}

} // namespace rt
