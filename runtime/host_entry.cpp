// The process entry on the host: the runtime's start routine takes over and
// calls the program's own entry point.
#include "runtime/startup.h"

int main() { rt::_main(program_main); }
