// Arithmetic with the integer fast path and the fall-back to reals.
#include <cmath>

#include "tewl/interp/arith.h"
#include "tewl/interp/interp.h"

namespace {

[[noreturn]] void division_by_zero() { report_error("division (/ or %%) by zero"); }

// The value takes part in arithmetic as a real.
bool is_real(const cell *value) {
    uint16_t flags = value->flags;
    if (flags & (V_REAL | V_REALLIKE))
        return true;
    if ((flags & (V_STR | V_INTLIKE)) == V_STR)
        return classify(value->value.sval, value->length) & V_REALLIKE;
    return false;
}

cell *real_arithmetic(uint16_t kind, double a, double b) {
    switch (kind) {
    case ADD: return make_real(a + b);
    case SUB: return make_real(a - b);
    case MUL: return make_real(a * b);
    case DIV:
        if (b == 0.0)
            division_by_zero();
        return make_real(a / b);
    default:
        if (b == 0.0)
            division_by_zero();
        return make_real(std::fmod(a, b));
    }
}

cell *integer_arithmetic(uint16_t kind, int32_t a, int32_t b) {
    int32_t result;
    switch (kind) {
    case ADD:
        if (__builtin_add_overflow(a, b, &result))
            break;
        return make_int(result);
    case SUB:
        if (__builtin_sub_overflow(a, b, &result))
            break;
        return make_int(result);
    case MUL:
        if (__builtin_mul_overflow(a, b, &result))
            break;
        return make_int(result);
    case DIV:
        break;
    default:
        if (b == 0)
            division_by_zero();
        return make_int(b == -1 ? 0 : a % b);
    }
    return real_arithmetic(kind, a, b);
}

} // namespace

cell *arithmetic(uint16_t kind, cell *left_operand, cell *right_operand) {
    cell *left = operand_value(left_operand);
    if (is_real(left)) {
        double a = value_real(left);
        return real_arithmetic(kind, a, value_real(operand_value(right_operand)));
    }
    int32_t a = value_int(left);
    cell *right = operand_value(right_operand);
    if (is_real(right))
        return real_arithmetic(kind, a, value_real(right));
    return integer_arithmetic(kind, a, value_int(right));
}

bool pure_expression(const cell *node) {
    if (!node)
        return true;
    switch (node->kind) {
    case VALUE:
    case VAR:
    case PARAM:
        return true;
    case FIELD:
    case NOT:
        return pure_expression(node->left);
    case CONCAT:
    case LIST:
    case ADD:
    case SUB:
    case MUL:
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

cell *compound_element_assignment(cell *target, cell *source) {
    if (!pure_expression(target->right) || !pure_expression(source->right))
        return store_value(target, operand_value(source));
    cell *element = element_reference(array_operand(target->left), target->right,
                                      ELEMENT_REFERENCE);
    return assigncell(element, arithmetic(source->kind, element, source->right));
}
