// The program each layer of tewl is linked into, whole, with only the
// layers below it: a call from a layer into one above it leaves a symbol
// undefined and fails this link.  It is never run.
int main() { return 0; }
