// Calls of user-defined functions: every formal parameter gets a binding
// cell for the call (a copy of a scalar argument, or an array-kind cell
// whose link is the array it works on); bindings stack up in recursion.
#include <cstring>
#include <vector>

#include "tewl/interp/arith.h"
#include "tewl/interp/interp.h"
#include "tewl/interp/loops.h"

unsigned call_depth;
bool next_can_return = true;

namespace {

// One formal's binding for a call: the cell its PARAM points at while the
// call runs, the formal, and the formal's binding before the call (formal
// stays null until every argument of the call is evaluated and the formal
// is rebound).
struct binding_slot {
    cell binding;
    cell *formal;
    cell *saved;
};

// The bindings of the calls in progress, innermost last: slots in blocks
// that never move, since formals and the bindings of callees point at
// them.  A call takes the next slots and gives them back on return, so
// calls need no allocation once the deepest recursion has been reached.
// Kept to the very end: a run that stops inside calls (an error, exit)
// leaves their bindings in use until the process is gone.
class binding_stack {
public:
    std::size_t size() const { return used_; }
    binding_slot &operator[](std::size_t i) { return blocks_[i / BLOCK_SLOTS][i % BLOCK_SLOTS]; }
    binding_slot &push() {
        if (used_ == blocks_.size() * BLOCK_SLOTS)
            add_block();
        return (*this)[used_++];
    }
    binding_slot &top() { return (*this)[used_ - 1]; }
    void pop() { --used_; }

private:
    static constexpr std::size_t BLOCK_SLOTS = 64;
    [[gnu::noinline]] void add_block() { blocks_.push_back(new binding_slot[BLOCK_SLOTS]()); }
    std::vector<binding_slot *> blocks_;
    std::size_t used_ = 0;
};
binding_stack &bindings = *new binding_stack;
cell *return_value;

// A slot's binding made afresh, for `formal`, of `kind`.
cell *new_binding(binding_slot &slot, uint16_t kind, const cell *formal) {
    slot.formal = nullptr;
    cell *binding = &slot.binding;
    std::memset(binding, 0, sizeof(cell));
    binding->kind = kind;
    binding->flags = V_STR | V_INTLIKE;
    binding->value.sval = empty_string;
    binding->name = formal->name;
    binding->name_length = formal->name_length;
    return binding;
}

// The binding a formal receives for one actual argument (or none).
void bind_argument(binding_slot &slot, const cell *formal, cell *actual) {
    if (!actual) {
        new_binding(slot, VAR, formal);
        return;
    }
    if (actual->kind == PARAM) {
        cell *caller = actual->right;
        cell *binding = new_binding(slot, caller->kind, formal);
        binding->link = caller->link ? caller->link : caller;
        if (caller->kind != ARRAY)
            assigncell(binding, caller);
        return;
    }
    if (actual->kind == ARRAY) {
        cell *binding = new_binding(slot, ARRAY, formal);
        binding->link = actual;
        return;
    }
    cell *binding = new_binding(slot, VAR, formal);
    if (actual->kind == VAR)
        binding->link = actual;
    if (actual->kind >= ADD && actual->kind <= MOD && (actual->flags & V_EXPR)) {
        // f(n - 1): the number goes into the binding without a temporary.
        current_node = actual;
        store_number(binding, arithmetic_number(actual->kind, actual->left, actual->right));
        return;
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
}

// Restores the formals bound since `base`, newest first, and frees what
// their bindings hold.
void unbind_to(std::size_t base) {
    while (bindings.size() > base) {
        binding_slot &top = bindings.top();
        if (top.formal)
            top.formal->right = top.saved;
        cell *binding = &top.binding;
        if (binding->kind == ARRAY && !binding->link)
            clear_array(binding);   // an array local to the call starts empty next time
        release_text(binding);
        bindings.pop();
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
    while (cell *formal = next_list_item(formals))
        bind_argument(bindings.push(), formal, next_list_item(actuals));
    formals = definition->left;
    for (std::size_t i = base; i < bindings.size(); ++i) {
        binding_slot &slot = bindings[i];
        slot.formal = next_list_item(formals);
        slot.saved = slot.formal->right;
        slot.formal->right = &slot.binding;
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

// Out of line, so that exprreduce reaches it by a jump.
[[gnu::noinline]] cell *callfunc(cell *node) {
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
