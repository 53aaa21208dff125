// The process entry on the host: the host's arguments and environment become
// the DOS process image, then the runtime's start routine takes over and
// calls the program's own entry point.
#include "runtime/dos.h"
#include "runtime/startup.h"

int main(int argc, char **argv, char **envp) {
    rt::dos::use_host_image(argc, argv, envp);
    rt::_main(program_main);
}
