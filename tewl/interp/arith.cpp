// Arithmetic with the integer fast path and the fall-back to reals.
#include <cmath>

#include "tewl/interp/arith.h"
#include "tewl/interp/builtins.h"
#include "tewl/interp/interp.h"

namespace {

// Evaluates arithmetic nodes by reducing both operands to a `number`, computing in 32-bit integers
// while it can and in doubles otherwise. The left operand is read before the right, and a real on
// the left makes the right one convert as a real too. Nested arithmetic recurses between
// arithmetic_number and operand_number without making cells for the intermediate results. A number
// becomes a cell in `arithmetic`, or goes straight into an existing variable through store_number,
// which is how compound_element_assignment avoids a second lookup.
[[noreturn]] void division_by_zero() { report_error("division (/ or %%) by zero"); }

// The value takes part in arithmetic as a real.
bool is_real(const cell *value) {
    uint16_t flags = value->flags;
    if (flags & (V_REAL | V_REALLIKE))
        return true;
    // Text not yet known to look like an integer is classified here; the answer is not stored in
    // the cell, so the next call classifies it again.
    if ((flags & (V_STR | V_INTLIKE)) == V_STR)
        return classify(value->value.sval, value->length) & V_REALLIKE;
    return false;
}

// The divisor is tested first, so zero ends in an error rather than an infinity or NaN. The
// default case is MOD, whose result takes the sign of the dividend: fmod(-7.5, 2) is -1.5.
number real_arithmetic(uint16_t kind, double a, double b) {
    switch (kind) {
    case ADD: return real_number(a + b);
    case SUB: return real_number(a - b);
    case MUL: return real_number(a * b);
    case DIV:
        if (b == 0.0)
            division_by_zero();
        return real_number(a / b);
    default:
        if (b == 0.0)
            division_by_zero();
        return real_number(std::fmod(a, b));
    }
}

// A `break` means the integer result will not do and the operation is repeated in doubles:
// 2147483647 + 1 overflows and gives the real 2147483648. DIV takes that way every time, so 7 / 2
// is 3.5 and 6 / 2 is a real 3.
number integer_arithmetic(uint16_t kind, int32_t a, int32_t b) {
    int32_t result;
    switch (kind) {
    case ADD:
        if (__builtin_add_overflow(a, b, &result))
            break;
        return integer_number(result);
    case SUB:
        if (__builtin_sub_overflow(a, b, &result))
            break;
        return integer_number(result);
    case MUL:
        if (__builtin_mul_overflow(a, b, &result))
            break;
        return integer_number(result);
    case DIV:
        break;
    default:
        if (b == 0)
            division_by_zero();
        // INT32_MIN % -1 overflows in C++ and can trap, so -1 is handled apart; the remainder is 0
        // for every a.
        return integer_number(b == -1 ? 0 : a % b);
    }
    return real_arithmetic(kind, a, b);
}

// Relies on the kinds from ADD to MOD being consecutive, with nothing else between them.
bool is_arithmetic(const cell *node) { return node->kind >= ADD && node->kind <= MOD; }

// The number of a constant or variable that holds only a number: false
// for any other.
inline bool plain_number(const cell *leaf, bool as_real, number *n) {
    uint16_t flags = leaf->flags & (V_INT | V_REAL | V_REALLIKE | V_STR);
    if (flags == V_INT) {
        *n = as_real ? real_number(leaf->value.ival) : integer_number(leaf->value.ival);
        return true;
    }
    if ((flags & ~V_REALLIKE) == V_REAL) {
        *n = real_number(leaf->value.rval);
        return true;
    }
    return false;
}

number value_number(cell *value, bool as_real);
number call_number(cell *call, bool as_real);

// An operand's number.  `as_real`: the other operand already made the
// operation real, so the operand is converted as a real whatever it is.
number operand_number(cell *operand, bool as_real) {
    // A parameter that holds a number is read in place, as a variable is
    // (in a function's body the commonest operand that comes here).
    if (cell *binding = operand->kind == PARAM ? scalar_variable(operand) : nullptr) {
        number n;
        if (plain_number(binding, as_real, &n))
            return n;
    }
    if (is_arithmetic(operand)) {
        number n = arithmetic_number(operand->kind, operand->left, operand->right);
        if (as_real && !n.real)
            return real_number(static_cast<double>(n.integer));
        return n;
    }
    if (is_length_call(operand)) {
        int32_t length = length_call_result(operand);
        return as_real ? real_number(length) : integer_number(length);
    }
    // A field's text, or a built-in's that is a plain string, is read where
    // it lies, without making a value.
    if (operand->kind == FIELD || yields_plain_text(operand)) {
        uint32_t length;
        const char *text = operand->kind == FIELD ? field_text(field_number(operand), &length)
                                                  : builtin_text(operand, &length);
        uint16_t flags = classify(text, length);
        if (as_real || (flags & V_REALLIKE))
            return real_number(text_to_real(text, length));
        return integer_number(text_to_int(text, length));
    }
    if (operand->kind == CALL)
        return call_number(operand, as_real);
    return value_number(operand->kind == BUILTIN ? call_builtin(operand) : operand_value(operand), as_real);
}

// A call's value as a number, read before any other call can change it.
[[gnu::noinline]] number call_number(cell *call, bool as_real) { return value_number(call_result(call), as_real); }

number value_number(cell *value, bool as_real) {
    if (as_real || is_real(value))
        return real_number((value->flags & V_REAL) ? value->value.rval : value_real(value));
    return integer_number((value->flags & V_INT) ? value->value.ival : value_int(value));
}

// operand_number without a call for the commonest operands, constants and
// variables that hold only a number.
inline number leaf_number(cell *operand, bool as_real) {
    if (operand->kind == VALUE || operand->kind == VAR) {
        // Other flags are masked off so that they cannot hide a plain number. A cell that also has
        // V_STR passes neither test below and takes the full path.
        uint16_t flags = operand->flags & (V_INT | V_REAL | V_REALLIKE | V_STR);
        if (flags == V_INT)
            return as_real ? real_number(operand->value.ival) : integer_number(operand->value.ival);
        if ((flags & ~V_REALLIKE) == V_REAL)
            return real_number(operand->value.rval);
    }
    return operand_number(operand, as_real);
}

} // namespace

number arithmetic_number(uint16_t kind, cell *left, cell *right) {
    number a = leaf_number(left, false);
    // `a` is already a copy of the number, so evaluating the right operand cannot change it, even
    // if it assigns to the variable on the left.
    number b = leaf_number(right, a.real);
    if (a.real || b.real)
        return real_arithmetic(kind, a.real ? a.value : a.integer, b.real ? b.value : b.integer);
    return integer_arithmetic(kind, a.integer, b.integer);
}

cell *arithmetic(uint16_t kind, cell *left, cell *right) {
    number n = arithmetic_number(kind, left, right);
    return n.real ? make_real(n.value) : make_int(n.integer);
}

// The number arrives by value, so the variable may have been one of its own operands, as in v = v
// + 1.
void store_number(cell *variable, number n) {
    if (variable == var_FS || variable == var_RS) {
        assigncell(variable, n.real ? make_real(n.value) : make_int(n.integer));
        return;
    }
    // Owned text must be released before the flags and value that describe it are overwritten.
    if (variable->flags & V_OWNED)
        release_text(variable);
    // V_SPECIAL and V_LINKED survive; the rest, V_STR and V_OWNED among them, are dropped, so the
    // old text is no longer seen.
    variable->flags = (variable->flags & (V_SPECIAL | V_LINKED)) |
                      (n.real ? V_REAL | V_REALLIKE : V_INT | V_INTLIKE);
    if (n.real)
        variable->value.rval = n.value;
    else
        variable->value.ival = n.integer;
    variable->length = 0;
}

namespace {

// The built-in functions that only compute a value from their arguments
// (their failures end the run, so they happen at the first evaluation).
bool computes_only(builtin_handler handler) {
    static const builtin_handler computing[] = {builtin_length, builtin_substr,  builtin_index,
                                                builtin_toupper, builtin_tolower, builtin_int,
                                                builtin_ord,    builtin_sprintf};
    for (builtin_handler known : computing)
        if (handler == known)
            return true;
    return false;
}

bool decide_purity(const cell *node);

} // namespace

// The answer for a node is kept on it: the tree never changes while the
// program runs.
bool pure_expression(const cell *node) {
    if (!node)
        return true;
    if (node->kind == VALUE || node->kind == VAR || node->kind == PARAM)
        return true;
    if (!(node->flags & V_EXPR))
        return decide_purity(node);
    if (!(node->flags & V_PURITY_KNOWN)) {
        cell *decided = const_cast<cell *>(node);
        decided->flags |= V_PURITY_KNOWN | (decide_purity(node) ? V_PURE : 0);
    }
    return node->flags & V_PURE;
}

namespace {

bool decide_purity(const cell *node) {
    switch (node->kind) {
    case VALUE:
    case VAR:
    case PARAM:
    case REGEX:
        return true;
    case FIELD:
    case NOT:
        return pure_expression(node->left);
    case BUILTIN:
        return computes_only(node->left->value.handler) && pure_expression(node->right);
    case CONCAT:
    case LIST:
    case COND:
    case COLON:
    case AND:
    case OR:
    case XOR:
    case MATCH:
    case NOMATCH:
    case ADD:
    case SUB:
    case MUL:
    case DIV:
    case MOD:
    case EQ:
    case NE:
    case GE:
    case LE:
    case GT:
    case LT:
        return pure_expression(node->left) && pure_expression(node->right);
    default:
        return false;
    }
}

} // namespace

cell *compound_element_assignment(cell *target, cell *source) {
    if (!pure_expression(target->right) || !pure_expression(source->right))
        return store_value(target, operand_value(source));
    cell *element = element_reference(target->left, target->right,
                                      ELEMENT_REFERENCE);
    store_number(element, arithmetic_number(source->kind, element, source->right));
    return element;
}
