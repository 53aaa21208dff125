// The numeric built-ins: exp, log, sqrt, sin, cos, atan2, int, rand, srand.
#include <cmath>

#include "runtime/runtime.h"
#include "tewl/interp/builtins.h"

namespace {

// Computes the numeric built-ins, each handler checking its argument count before it evaluates
// anything and returning its result as a cell. The functions of one real argument share
// real_function, which clears the math error state and has the result checked. rand and srand
// share the generator state, which starts at 1, so a program that never calls srand gets the same
// sequence on each run.
uint32_t random_state = 1;
// The seed srand last set, kept because srand returns the previous one; the first call returns 0.
uint16_t random_seed;

// A function of one real argument ($0 when the argument may be absent).
cell *real_function(cell *node, unsigned minimum, double (*function)(double), const char *name) {
    builtin_arguments arguments(node, minimum, 1);
    cell *argument = arguments.next();
    double x = exprreal(argument ? argument : field0_node);
    // Cleared only after the argument is evaluated, since that may itself call a math function and
    // leave an error behind.
    clear_math_error();
    double result = function(x);
    return make_real(checked_math(result, name, x));
}

// std::log and the others are overloaded; these wrappers give real_function one plain
// double(double) address for each.
double natural_log(double x) { return std::log(x); }
double exponential(double x) { return std::exp(x); }
double square_root(double x) { return std::sqrt(x); }
double sine(double x) { return std::sin(x); }
double cosine(double x) { return std::cos(x); }

} // namespace

cell *builtin_exp(cell *node) { return real_function(node, 0, exponential, "exp"); }
cell *builtin_log(cell *node) { return real_function(node, 0, natural_log, "log"); }
cell *builtin_sqrt(cell *node) { return real_function(node, 0, square_root, "sqrt"); }
cell *builtin_sin(cell *node) { return real_function(node, 1, sine, "sin"); }
cell *builtin_cos(cell *node) { return real_function(node, 1, cosine, "cos"); }

cell *builtin_atan2(cell *node) {
    builtin_arguments arguments(node, 2, 2);
    double y = exprreal(arguments.next());
    double x = exprreal(arguments.next());
    clear_math_error();
    double result = std::atan2(y, x);
    return make_real(checked_math(result, "atan2", y));
}

cell *builtin_int(cell *node) {
    builtin_arguments arguments(node, 0, 1);
    cell *argument = arguments.next();
    return make_int(exprint(argument ? argument : field0_node));
}

// A linear congruential step, wrapping modulo 2^32, of which bits 16 to 30 are used. From state 1
// the next state is 1103527590, the value 16838 and the result about 0.5139. The largest result is
// 32767/32768, so 1 is never returned.
cell *builtin_rand(cell *node) {
    builtin_arguments arguments(node, 0, 0);
    random_state = random_state * 1103515245u + 12345u;
    unsigned value = (random_state >> 16) & 0x7FFF;
    return make_real(value / 32768.0);
}

cell *builtin_srand(cell *node) {
    builtin_arguments arguments(node, 0, 1);
    cell *argument = arguments.next();
    // Seeds are cut to 16 bits, so srand(65537) seeds with 1. The argument is evaluated before the
    // old seed is read: in srand(srand(5)) the outer call returns 5.
    uint16_t seed = argument ? static_cast<uint16_t>(exprint(argument))
                             : static_cast<uint16_t>(rt::time(nullptr));
    uint16_t previous = random_seed;
    random_seed = seed;
    random_state = seed;
    return make_int(previous);
}
