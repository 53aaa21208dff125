// The expression evaluator: one handler per node kind, dispatched by
// exprreduce.  Handlers return a value cell (a temporary, a shared constant
// or a variable itself).
#include <cmath>
#include <cstring>

#include "tewl/interp/arith.h"
#include "tewl/interp/builtins.h"
#include "tewl/interp/interp.h"

namespace {

// A comparison or assignment operand: nodes evaluated, a parameter
// replaced by its binding, an array read as the never-assigned value.
inline cell *soft_value(cell *c) {
    switch (c->kind) {
    case VALUE:
    case VAR:
        return c;
    case ARRAY:
        return unset_cell;
    case PARAM: {
        cell *binding = c->right;
        return binding && binding->kind != ARRAY ? binding : unset_cell;
    }
    case BUILTIN:
        return call_builtin(c);
    default:
        return exprreduce(c);
    }
}

bool decide_effects(const cell *node) {
    if (pure_expression(node))
        return false;
    uint16_t kind = node->kind;
    if (kind == INDEX || kind == IN)
        return may_change_values(node->right);
    if (kind == FIELD || kind == NOT)
        return may_change_values(node->left);
    bool binary = kind == LIST || kind == CONCAT || (kind >= ADD && kind <= MOD) || (kind >= EQ && kind <= LT);
    return !binary || may_change_values(node->left) || may_change_values(node->right);
}

[[gnu::noinline]] cell *copied_if_changed_by(cell *value, const cell *later) {
    return may_change_values(later) ? assigncell(make_int(0), value) : value;
}

// An operand's value that must stay what it is while `later` is
// evaluated: a variable or element is copied into a temporary when `later`
// may change it (or delete the element), as the value it had is the one
// the operator uses.
inline cell *kept_while(cell *value, const cell *later) {
    if (value->kind != VAR || !later || !(later->flags & V_EXPR))
        return value;
    return copied_if_changed_by(value, later);
}

// Signed-byte comparison of two texts; the shorter one's end counts as 0.
int compare_texts(const char *a, uint32_t alen, const char *b, uint32_t blen) {
    uint32_t common = alen < blen ? alen : blen;
    for (uint32_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<signed char>(a[i]) - static_cast<signed char>(b[i]);
    if (alen == blen)
        return 0;
    return alen < blen ? -static_cast<signed char>(b[common]) : static_cast<signed char>(a[common]);
}

bool is_plain_string(uint16_t flags) { return !(flags & (V_INT | V_REAL | V_NUMERIC)); }

// Whether an order (-1 less, 0 equal, 1 greater, 2 unordered: a NaN)
// satisfies the comparison EQ ... LT: a bit per order for each, so that
// no branch depends on the operator.
bool order_satisfies(uint16_t comparison, int order) {
    static const uint8_t satisfied_by[] = {
        0b0010,   // EQ
        0b1101,   // NE
        0b0110,   // GE
        0b0011,   // LE
        0b0100,   // GT
        0b0001,   // LT
    };
    static_assert(NE == EQ + 1 && GE == EQ + 2 && LE == EQ + 3 && GT == EQ + 4 && LT == EQ + 5);
    return (satisfied_by[comparison - EQ] >> (order + 1)) & 1;
}

// Two values compared as integers: both hold one, neither counts as a real.
inline bool both_integers(const cell *left, const cell *right) {
    return (left->flags & right->flags & V_INT) && !((left->flags | right->flags) & (V_REAL | V_REALLIKE));
}

inline int integer_order(int32_t a, int32_t b) { return (a > b) - (a < b); }

// How a comparison node's operands are read, decided on its first
// evaluation from what cannot change: the kinds of its operands and the
// type of a constant.  A variable's type can change, so an operand that
// is a variable is still checked every time.
enum comparison_shape : uint16_t {
    SHAPE_UNDECIDED = 0,
    SHAPE_GENERAL,                    // comparison_holds, unless both operands hold integers
    SHAPE_RECORD_LENGTH_VS_INTEGER,   // length($0) against an integer constant
    SHAPE_LENGTH_VS_INTEGER,          // any other length(...) against an integer constant
    SHAPE_GETLINE_VS_INTEGER,         // getline against an integer constant: (getline line) > 0
};

inline bool is_integer_constant(const cell *c) {
    return c->kind == VALUE && (c->flags & V_INT) && !(c->flags & (V_REAL | V_REALLIKE));
}

[[gnu::noinline]] uint16_t decided_shape(const cell *node) {
    const cell *left = node->left;
    if (!is_integer_constant(node->right))
        return SHAPE_GENERAL;
    if (left->kind == GETLINE)
        return SHAPE_GETLINE_VS_INTEGER;
    if (!is_length_call(left))
        return SHAPE_GENERAL;
    const cell *argument = left->right;
    if (argument && argument->kind == FIELD && is_integer_constant(argument->left) &&
        argument->left->value.ival == 0)
        return SHAPE_RECORD_LENGTH_VS_INTEGER;
    return SHAPE_LENGTH_VS_INTEGER;
}

// length(...) compared with an integer constant, out of line: the call
// keeps the fast paths of the callers free of frame work.
[[gnu::noinline]] bool length_comparison_holds(cell *node) {
    return order_satisfies(node->kind, integer_order(length_call_result(node->left), node->right->value.ival));
}

// getline's result compared with an integer constant, without making a value.
[[gnu::noinline]] bool getline_comparison_holds(cell *node) {
    current_node = node->left;
    return order_satisfies(node->kind, integer_order(getline_result(node->left), node->right->value.ival));
}

// Two integers compared, when both operands (variables or constants, a
// parameter's binding) hold one.
inline bool scalars_compared(const cell *node, const cell *left, const cell *right, bool *holds) {
    if (!both_integers(left, right))
        return false;
    *holds = order_satisfies(node->kind, integer_order(left->value.ival, right->value.ival));
    return true;
}

// i <= length(s): an integer compared with a call of length, the integer
// read before the call runs; false for any other right operand.
[[gnu::noinline]] bool length_compared(cell *node, const cell *left, bool *holds) {
    if (!is_length_call(node->right) || !(left->flags & V_INT) || (left->flags & (V_REAL | V_REALLIKE)))
        return false;
    int32_t left_integer = left->value.ival;
    *holds = order_satisfies(node->kind, integer_order(left_integer, length_call_result(node->right)));
    return true;
}

// The commonest conditions decided inline: two integer constants or
// variables compared (a loop's i < n), and length(...) against an integer
// constant (a constant, which no side effect of length's argument can
// change); false when the comparison takes the general way
// (comparison_holds).  With `shape_first` a comparison whose shape leaves
// nothing to check is read before the operands' kinds: patterns, where
// such comparisons are common, while a loop's condition compares
// variables.
template <bool shape_first>
inline bool integers_compared(cell *node, bool *holds) {
    cell *left = node->left;
    const cell *right = node->right;
    int32_t left_integer;
    if (shape_first && node->shape == SHAPE_RECORD_LENGTH_VS_INTEGER) {
        left_integer = static_cast<int32_t>(record_length);
    } else if (left->kind == VAR || left->kind == VALUE || left->kind == PARAM) {
        if (left->kind == PARAM && !(left = scalar_variable(left)))
            return false;
        if (right->kind != VAR && right->kind != VALUE) {
            if (right->kind == PARAM)
                return (right = scalar_variable(node->right)) && scalars_compared(node, left, right, holds);
            return length_compared(node, left, holds);
        }
        if (!both_integers(left, right))
            return false;
        left_integer = left->value.ival;
    } else {
        switch (node->shape) {
        case SHAPE_RECORD_LENGTH_VS_INTEGER:
            left_integer = static_cast<int32_t>(record_length);
            break;
        case SHAPE_LENGTH_VS_INTEGER:
            *holds = length_comparison_holds(node);
            return true;
        case SHAPE_GETLINE_VS_INTEGER:
            *holds = getline_comparison_holds(node);
            return true;
        case SHAPE_UNDECIDED:   // the general way gives the first result
            node->shape = decided_shape(node);
            return false;
        default:
            return false;
        }
    }
    *holds = order_satisfies(node->kind, integer_order(left_integer, right->value.ival));
    return true;
}

// A call's value as a comparison operand, which must outlive the other
// operand's calls: a number is kept in `number`.
[[gnu::noinline]] cell *kept_call_result(cell *call, cell &number) {
    cell *value = call_result(call);
    if (value->kind == VALUE && !(value->flags & V_STR)) {
        number.kind = VALUE;
        number.flags = value->flags;
        number.value = value->value;
        return &number;
    }
    return value;
}

// A comparison operand: a constant or variable as it is, a call of length
// as its number in `number` (no temporary is made for it), anything else
// as soft_value gives it.
inline cell *comparison_operand(cell *c, cell &number) {
    if (c->kind == VALUE || c->kind == VAR)
        return c;
    if (is_length_call(c)) {
        number.value.ival = length_call_result(c);
        number.kind = VALUE;
        number.flags = V_INT | V_INTLIKE;
        return &number;
    }
    if (c->kind == CALL)
        return kept_call_result(c, number);
    return soft_value(c);
}

inline bool is_value(const cell *c) { return c->kind == VALUE || c->kind == VAR; }

// Such a call without side effects against a constant or variable.
bool text_comparison_holds(cell *node) {
    uint32_t llen, rlen;
    const char *ltext, *rtext;
    if (is_value(node->right)) {
        ltext = builtin_text(node->left, &llen);
        rtext = value_string(node->right, &rlen);
    } else {
        rtext = builtin_text(node->right, &rlen);
        ltext = value_string(node->left, &llen);
    }
    int difference = compare_texts(ltext, llen, rtext, rlen);
    return order_satisfies(node->kind, (difference > 0) - (difference < 0));
}

// A comparison with a call of substr, tolower or toupper compares texts,
// taken without making a value (when the call changes nothing, the order
// of the two readings does not matter).
bool comparison_holds(cell *node) {
    if ((yields_plain_text(node->left) && is_value(node->right) && pure_expression(node->left)) ||
        (is_value(node->left) && yields_plain_text(node->right) && pure_expression(node->right)))
        return text_comparison_holds(node);
    cell left_number, right_number;
    cell *left = comparison_operand(node->left, left_number);
    cell *right = node->right;
    if (right->kind != VALUE && right->kind != VAR) {
        left = kept_while(left, right);
        ++hold_count;
        right = comparison_operand(right, right_number);
        --hold_count;
    }
    int order;
    if (both_integers(left, right)) {   // the usual case
        order = integer_order(left->value.ival, right->value.ival);
    } else if (is_plain_string(left->flags) || is_plain_string(right->flags)) {
        uint32_t rlen, llen;
        const char *rtext = value_string(right, &rlen);
        // Only one side can be a number here, so the conversion buffer
        // holds at most one of the two texts.
        const char *ltext = value_string(left, &llen);
        int difference = compare_texts(ltext, llen, rtext, rlen);
        order = (difference > 0) - (difference < 0);
    } else if ((left->flags | right->flags) & (V_REAL | V_REALLIKE)) {
        double a = value_real(left), b = value_real(right);
        order = a < b ? -1 : a > b ? 1 : 0;
        if (a != a || b != b)
            order = 2;  // NaN: unordered, only NE holds
    } else {
        int32_t a = value_int(left), b = value_int(right);
        order = a < b ? -1 : a > b ? 1 : 0;
    }
    return order_satisfies(node->kind, order);
}

bool is_comparison(const cell *node) { return node->kind >= EQ && node->kind <= LT; }

[[gnu::noinline]] cell *conditional(cell *node) {
    cell *branches = node->right;
    if (!branches || branches->kind != COLON)
        report_error("internal execution tree error at \"%s\"", "?:");
    return operand_value(exprcond(node->left) ? branches->left : branches->right);
}

[[gnu::noinline]] cell *power(cell *node) {
    double exponent = exprreal(node->right);
    double base = exprreal(node->left);
    clear_math_error();
    return make_real(checked_math(std::pow(base, exponent), "pow", base));
}

[[gnu::noinline]] cell *regex_on_record(cell *node) {
    return re_matches_n(node->value.regex, record_text, record_length, 0) == RE_OK ? true_cell
                                                                                      : false_cell;
}

[[gnu::noinline]] cell *match_operator(cell *node) {
    uint32_t length;
    const char *text;
    re_compiled *re;
    if (node->left->kind == FIELD && node->right->kind == REGEX) {
        // A constant pattern evaluates nothing: the field's text is taken
        // where it lies, without making a value of it.
        text = operand_text(node->left, &length);
        re = node->right->value.regex;
    } else {
        cell *subject = kept_while(soft_value(node->left), node->right);
        // The subject's text is taken only once the pattern is known:
        // evaluating the pattern may convert a number or change the text
        // the subject used.
        ++hold_count;
        re = operand_regex(node->right);
        --hold_count;
        text = value_string(subject, &length);
    }
    bool matched = re_matches_n(re, text, length, 0) == RE_OK;
    return matched == (node->kind == MATCH) ? true_cell : false_cell;
}

// The element an INDEX target names, for a value already computed: the
// subscripts are evaluated with the temporaries held, so that a function
// called there cannot release the value.
cell *target_element(cell *target) {
    ++hold_count;
    cell *element = element_reference(target->left, target->right, ELEMENT_REFERENCE);
    --hold_count;
    return element;
}

// Moves a fresh temporary's own text into a variable instead of copying it.
void take_text(cell *variable, cell *temporary) {
    release_text(variable);
    variable->value.sval = temporary->value.sval;
    variable->length = temporary->length;
    variable->flags = (variable->flags & (V_SPECIAL | V_LINKED)) |
                      (temporary->flags & (V_STR | V_NUMERIC)) | V_OWNED;
    temporary->flags &= ~V_OWNED;
}

cell *assignment(cell *node) {
    cell *target = node->left;
    cell *source = node->right;
    if (target->kind == VAR && source->kind == CONCAT) {
        cell *grown = append_in_place(target, source);
        if (grown)
            return grown;
    }
    if (source->kind >= ADD && source->kind <= MOD) {
        if (target->kind == VAR) {
            store_number(target, arithmetic_number(source->kind, source->left, source->right));
            return target;
        }
        if (target->kind == PARAM) {
            number n = arithmetic_number(source->kind, source->left, source->right);
            // A parameter's binding is read once the source is known: a
            // call made there may have turned it into an array.
            if (cell *variable = scalar_variable(target)) {
                store_number(variable, n);
                return variable;
            }
            return store_value(target, n.real ? make_real(n.value) : make_int(n.integer));
        }
        if (target->kind == INDEX && source->left == target)
            return compound_element_assignment(target, source);
    }
    cell *value = soft_value(source);
    if (value->kind == VALUE && (value->flags & (V_OWNED | V_STR)) == (V_OWNED | V_STR) &&
        (source->kind == CONCAT || source->kind == BUILTIN) &&
        (target->kind == VAR || target->kind == INDEX || target->kind == PARAM)) {
        // A parameter's binding is read once the source is known, as a
        // call made there may have made it an array (store_value says so).
        cell *destination = target->kind == VAR     ? target
                            : target->kind == INDEX ? target_element(target)
                                                    : scalar_variable(target);
        if (!destination)
            return store_value(target, value);
        if (destination != var_FS && destination != var_RS && destination->kind == VAR) {
            take_text(destination, value);
            return destination;
        }
        return assigncell(destination, value);
    }
    return store_value(target, value);
}

// x++ or x-- on a variable (or the binding of a parameter) holding an
// integer, done in place; false when the step would overflow (or the
// operand is something else).
inline bool step_integer(cell *node, cell *target) {
    if (!target || !(target->flags & V_INT))
        return false;
    int32_t updated;
    if (__builtin_add_overflow(target->value.ival, node->kind == POSTINC ? 1 : -1, &updated))
        return false;
    target->value.ival = updated;
    return true;
}

// The same for a variable only: small, for the statement loop.
bool step_integer_variable(cell *node) {
    return node->left->kind == VAR && step_integer(node, node->left);
}

[[gnu::noinline]] cell *post_increment(cell *node) {
    cell *target = node->left;
    uint16_t kind = node->kind == POSTINC ? ADD : SUB;
    if (cell *variable = scalar_variable(target); variable && (variable->flags & V_INT)) {
        int32_t old = variable->value.ival;
        if (step_integer(node, variable))
            return make_int(old);
    }
    if (target->kind == INDEX && pure_expression(target->right)) {
        cell *element = element_reference(target->left, target->right,
                                          ELEMENT_REFERENCE);
        cell *old = make_int(value_int(element));
        assigncell(element, arithmetic(kind, element, true_cell));
        return old;
    }
    cell *old = (target->kind == VAR && (target->flags & V_REAL)) ? make_real(target->value.rval)
                                                                 : make_int(exprint(target));
    store_value(target, arithmetic(kind, target, true_cell));
    return old;
}

[[gnu::noinline]] cell *logical(cell *node) {
    bool left = exprtruth(node->left);
    bool result = node->kind == AND ? (left && exprtruth(node->right))
                                    : (left || exprtruth(node->right));
    return result ? true_cell : false_cell;
}

// A condition that is a comparison: decided inline where it can be.
template <bool shape_first>
inline bool comparison_truth(cell *node) {
    bool holds;
    if (integers_compared<shape_first>(node, &holds))
        return holds;
    current_node = node;
    return comparison_holds(node);
}

// A pattern or logical operand that is not a comparison.
[[gnu::noinline]] bool value_truth(cell *node) { return value_int(operand_value(node)) != 0; }

[[noreturn]] void array_as_scalar(const cell *array) {
    report_error("array \"%s\" cannot be used as a scalar", cell_name(array));
}

} // namespace

namespace {

// c[k]++ or c[k]-- as a statement with a side-effect-free subscript: the
// new number is stored without making the old value; false for any other
// operand.
[[gnu::noinline]] bool step_element(cell *node) {
    cell *target = node->left;
    if (target->kind != INDEX || !pure_expression(target->right))
        return false;
    current_node = node;
    cell *element = element_reference(target->left, target->right, ELEMENT_REFERENCE);
    store_number(element, arithmetic_number(node->kind == POSTINC ? ADD : SUB, element, true_cell));
    return true;
}

// The statements evaluate_for_effect does not take itself, out of line so
// that it stays small enough to be inlined where statements run.
[[gnu::noinline]] void evaluate_rest_for_effect(cell *node) {
    if ((node->kind == POSTINC || node->kind == POSTDEC) &&
        (step_integer(node, scalar_variable(node->left)) || step_element(node)))
        return;
    operand_value(node);
}

} // namespace

bool decided_effects(const cell *node) {
    cell *decided = const_cast<cell *>(node);
    decided->flags |= V_EFFECTS_KNOWN | (decide_effects(node) ? V_EFFECTS : 0);
    return node->flags & V_EFFECTS;
}

void evaluate_for_effect(cell *node) {
    if ((node->kind == POSTINC || node->kind == POSTDEC) && step_integer_variable(node))
        return;
    if (node->kind == ASSIGN) {   // the commonest statement, without the dispatch
        current_node = node;
        assignment(node);
        return;
    }
    evaluate_rest_for_effect(node);
}

bool exprtruth(cell *node) {
    if (is_comparison(node))
        return comparison_truth<true>(node);
    return value_truth(node);
}

bool exprcond(cell *node) {
    if (!node)
        return true;
    if (temporaries_overflowed())
        release_temporaries();
    if (is_comparison(node))
        return comparison_truth<false>(node);
    cell *value = node->kind == CALL ? call_result(node) : operand_value(node);
    if (value->flags & (V_INT | V_INTLIKE))
        return value_int(value) != 0;
    if (value->flags & (V_REAL | V_REALLIKE))
        return value_real(value) != 0.0;
    return value->length != 0;
}

cell *store_value(cell *target, cell *source) {
    switch (target->kind) {
    case PARAM: {
        cell *binding = target->right;
        if (binding->kind == ARRAY)
            array_as_scalar(target);
        return binding == source ? binding : assigncell(binding, source);
    }
    case FIELD: {
        // The field number and the subscripts are evaluated after the value:
        // what they run may change the variable or element it came from.
        source = kept_while(source, target->left);
        ++hold_count;   // the field number may call a function
        int32_t n = exprint(target->left);
        --hold_count;
        return fieldassign(n, source);
    }
    case INDEX: {
        source = kept_while(source, target->right);
        cell *element = target_element(target);
        return element == source ? element : assigncell(element, source);
    }
    case VAR:
        return target == source ? target : assigncell(target, source);
    default:
        report_error("lvalue required in assignment");
    }
}

namespace {

// The cases of exprreduce that are more than one call, out of line: every
// case then ends in a jump to its handler, and exprreduce, which every
// operand passes through, needs no stack frame of its own.
[[gnu::noinline]] cell *field_value(cell *node) { return fieldref(field_number(node)); }
[[gnu::noinline]] cell *not_value(cell *node) { return exprtruth(node->left) ? false_cell : true_cell; }
[[gnu::noinline]] cell *xor_value(cell *node) {
    int32_t left = exprint(node->left);
    return make_int(left ^ exprint(node->right));
}
[[gnu::noinline]] cell *comparison_value(cell *node) { return comparison_holds(node) ? true_cell : false_cell; }
[[gnu::noinline]] cell *builtin_value(cell *node) { return call_builtin(node); }

} // namespace

cell *exprreduce(cell *node) {
    switch (node->kind) {
    case VALUE:
    case VAR:
        return node;
    case PARAM: {
        cell *binding = node->right;
        if (binding->kind == ARRAY)
            array_as_scalar(node);
        return binding;
    }
    case ARRAY:
        array_as_scalar(node);
    default:
        break;
    }
    current_node = node;
    switch (node->kind) {
    case CALL:
        return callfunc(node);
    case FIELD:
        return field_value(node);
    case IN:
        return element_reference(node->left, node->right, ELEMENT_TEST);
    case INDEX:
        return element_reference(node->left, node->right, ELEMENT_REFERENCE);
    case CONCAT:
        return concatenation(node);
    case NOT:
        return not_value(node);
    case AND:
    case OR:
        return logical(node);
    case XOR:
        return xor_value(node);
    case POW:
        return power(node);
    case COND:
        return conditional(node);
    case EQ:
    case NE:
    case GE:
    case LE:
    case GT:
    case LT:
        return comparison_value(node);
    case ADD:
    case SUB:
    case MUL:
    case DIV:
    case MOD:
        return arithmetic(node->kind, node->left, node->right);
    case POSTINC:
    case POSTDEC:
        return post_increment(node);
    case GETLINE:
        return run_getline(node);
    case BUILTIN:
        return builtin_value(node);
    case REGEX:
        return regex_on_record(node);
    case MATCH:
    case NOMATCH:
        return match_operator(node);
    case ASSIGN:
        return assignment(node);
    default:
        report_error("panic: exprreduce(%d)", node->kind);
    }
}
