// The one way out of a program after start-up.
#include <cstdio>
#include <cstdlib>

#include "runtime/dos.h"
#include "runtime/startup.h"

namespace rt {

void exit(int status) {
    std::fflush(nullptr);   // every open stream
    dos::image().terminate(status & 0xFF);
    std::abort();           // terminate does not return on a real image
}

} // namespace rt
