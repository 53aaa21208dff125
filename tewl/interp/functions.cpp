// Calls of user-defined functions: every formal parameter gets a binding
// cell for the call (a copy of a scalar argument, or an array-kind cell
// whose link is the array it works on); bindings stack up in recursion.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tewl/interp/arith.h"
#include "tewl/interp/interp.h"
#include "tewl/interp/loops.h"

unsigned call_depth;
bool next_can_return = true;

namespace {

struct active_binding {
    cell *formal;
    cell *saved;     // the formal's binding before the call
    cell *binding;
};
// Kept to the very end: a run that stops inside calls (an error, exit)
// leaves their bindings in use until the process is gone.
std::vector<active_binding> &bindings = *new std::vector<active_binding>;

// Binding cells of finished calls, kept for the next calls.
struct spare_list {
    std::vector<cell *> cells;
    ~spare_list() {
        for (cell *c : cells)
            std::free(c);
    }
    bool empty() const { return cells.empty(); }
    cell *back() const { return cells.back(); }
    void pop_back() { cells.pop_back(); }
    void push_back(cell *c) { cells.push_back(c); }
};
spare_list spare_cells;
cell *return_value;

cell *new_binding(uint16_t kind, const cell *formal) {
    cell *binding;
    if (spare_cells.empty()) {
        binding = static_cast<cell *>(std::malloc(sizeof(cell)));
        if (!binding)
            report_error("insufficient memory for string storage");
    } else {
        binding = spare_cells.back();
        spare_cells.pop_back();
    }
    std::memset(binding, 0, sizeof(cell));
    binding->kind = kind;
    binding->flags = V_STR | V_INTLIKE;
    binding->value.sval = empty_string;
    binding->name = formal->name;
    binding->name_length = formal->name_length;
    return binding;
}

// The binding a formal receives for one actual argument (or none).
cell *bind_argument(const cell *formal, cell *actual) {
    if (!actual)
        return new_binding(VAR, formal);
    if (actual->kind == PARAM) {
        cell *caller = actual->right;
        cell *binding = new_binding(caller->kind, formal);
        binding->link = caller->link ? caller->link : caller;
        if (caller->kind != ARRAY)
            assigncell(binding, caller);
        return binding;
    }
    if (actual->kind == ARRAY) {
        cell *binding = new_binding(ARRAY, formal);
        binding->link = actual;
        return binding;
    }
    cell *binding = new_binding(VAR, formal);
    if (actual->kind == VAR)
        binding->link = actual;
    if (actual->kind >= ADD && actual->kind <= MOD && (actual->flags & V_EXPR)) {
        // f(n - 1): the number goes into the binding without a temporary.
        current_node = actual;
        store_number(binding, arithmetic_number(actual->kind, actual->left, actual->right));
        return binding;
    }
    cell *value = operand_value(actual);
    if (value->kind == ARRAY)
        value = unset_cell;
    if (value->flags & (V_INT | V_REAL)) {
        // A number, as assigncell would store it into a fresh binding.
        binding->value = value->value;
        binding->flags = value->flags & ~(V_SPECIAL | V_LINKED | V_OWNED | V_EXPR | V_RANGE_ON);
    } else {
        assigncell(binding, value);
    }
    return binding;
}

void release_binding(cell *binding) {
    if (binding->kind == ARRAY && !binding->link)
        clear_array(binding);   // an array local to the call starts empty next time
    release_text(binding);
    spare_cells.push_back(binding);
}

// Restores the formals bound since `base`, newest first.
void unbind_to(std::size_t base) {
    while (bindings.size() > base) {
        active_binding &top = bindings.back();
        top.formal->right = top.saved;
        release_binding(top.binding);
        bindings.pop_back();
    }
}

} // namespace

void set_return_value(cell *value) { return_value = value; }

namespace {

// Runs the call; `code` receives the completion code of its body.  As a
// statement of its own, the call passes a `next` in its body on as NEXT
// (when its caller could), so that it needs no unwinding.
cell *run_call(cell *node, bool as_statement, int *code) {
    cell *function = node->left;
    if (!function)
        report_error("impossible function call");
    if (function->kind != CALL || !function->value.function)
        report_error("variable \"%s\" cannot be used as a function", function->name);
    if (call_depth >= CALL_DEPTH_LIMIT)
        report_error("function \"%s\" nesting level > %u", function->name, CALL_DEPTH_LIMIT);
    cell *definition = function->value.function;

    // Every argument is evaluated before any formal is rebound, so an
    // argument that names a parameter sees the caller's value.
    std::size_t base = bindings.size();
    cell *formals = definition->left, *actuals = node->right;
    while (cell *formal = next_list_item(formals)) {
        cell *binding = bind_argument(formal, next_list_item(actuals));
        bindings.push_back({formal, nullptr, binding});
    }
    for (std::size_t i = base; i < bindings.size(); ++i) {
        bindings[i].saved = bindings[i].formal->right;
        bindings[i].formal->right = bindings[i].binding;
    }

    bool outer_can_return = next_can_return;
    next_can_return = as_statement && outer_can_return;
    ++call_depth;
    *code = runstmts(definition->right);
    cell *result = *code == RETURN ? return_value : false_cell;
    unbind_to(base);
    --call_depth;
    next_can_return = outer_can_return;
    current_node = node;
    return result;
}

} // namespace

cell *callfunc(cell *node) {
    int code;
    return run_call(node, false, &code);
}

int call_statement(cell *node) {
    int code;
    run_call(node, true, &code);
    return code == NEXT ? NEXT : 0;
}

void abandon_calls() {
    unbind_to(0);
    next_can_return = true;
    call_depth = 0;
    hold_count = 0;
    abandon_walks();
}
