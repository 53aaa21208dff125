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

// The bindings of the calls in progress, innermost last: each call takes
// one slot per formal, side by side, and gives them back on return.  The
// slots lie in blocks that never move, since formals and the bindings of
// callees point at them, so calls need no allocation once the deepest
// recursion has been reached.  A slot not in use holds nothing: no formal,
// no text, no elements.
class binding_stack {
public:
    binding_stack() { blocks_.push_back(new_block(BLOCK_SLOTS)); }
    // `count` side-by-side slots for the formals of a call.
    binding_slot *take(std::size_t count) {
        block *current = &blocks_[current_];
        if (current->capacity - current->used < count)
            current = next_block(count);
        binding_slot *slots = current->slots + current->used;
        current->used += count;
        return slots;
    }
    // Gives back the `count` slots that take gave last.
    void give_back(std::size_t count) {
        block &current = blocks_[current_];
        current.used -= count;
        if (current.used == 0 && current_ > 0)
            --current_;
    }
    // The slots in use, newest first, for `visit`, until it returns false.
    template <typename visitor> void visit_newest_first(visitor visit) {
        for (std::size_t b = current_ + 1; b-- > 0;)
            for (std::size_t i = blocks_[b].used; i-- > 0;)
                if (!visit(blocks_[b].slots[i]))
                    return;
    }
    // Every slot in use, newest first, for `visit` (which leaves it unused).
    template <typename visitor> void give_back_all(visitor visit) {
        for (;;) {
            block &current = blocks_[current_];
            while (current.used)
                visit(current.slots[--current.used]);
            if (current_ == 0)
                return;
            --current_;
        }
    }

private:
    static constexpr std::size_t BLOCK_SLOTS = 64;
    struct block {
        binding_slot *slots;
        std::size_t capacity, used;
    };
    static block new_block(std::size_t capacity) { return {new binding_slot[capacity](), capacity, 0}; }
    // Moves on to the block after the current one, made (or remade) with
    // room for `count` slots.
    [[gnu::noinline]] block *next_block(std::size_t count) {
        ++current_;
        std::size_t capacity = count > BLOCK_SLOTS ? count : BLOCK_SLOTS;
        if (current_ == blocks_.size()) {
            blocks_.push_back(new_block(capacity));
        } else if (blocks_[current_].capacity < count) {
            delete[] blocks_[current_].slots;
            blocks_[current_] = new_block(capacity);
        }
        return &blocks_[current_];
    }
    std::vector<block> blocks_;
    std::size_t current_ = 0;
};
// Kept to the very end: a run that stops inside calls (an error, exit)
// leaves their bindings in use until the process is gone.
binding_stack &bindings = *new binding_stack;
cell *return_value;

// A slot's binding made afresh, for `formal`, of `kind`.
cell *new_binding(binding_slot &slot, uint16_t kind, const cell *formal) {
    cell *binding = &slot.binding;
    std::memset(binding, 0, sizeof(cell));
    binding->kind = kind;
    binding->flags = V_STR | V_INTLIKE;
    binding->value.sval = empty_string;
    binding->name_elsewhere = cell_name(formal);
    binding->name_length = formal->name_length;
    binding->name_place = NAME_ELSEWHERE;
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
        // The binding is fresh: it owns no text and is no special variable.
        number n = arithmetic_number(actual->kind, actual->left, actual->right);
        if (n.real) {
            binding->flags = V_REAL | V_REALLIKE;
            binding->value.rval = n.value;
        } else {
            binding->flags = V_INT | V_INTLIKE;
            binding->value.ival = n.integer;
        }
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

// Restores the slot's formal and frees what its binding holds: the slot
// is left holding nothing.
void unbind(binding_slot &slot) {
    if (slot.formal)
        slot.formal->right = slot.saved;
    slot.formal = nullptr;
    cell *binding = &slot.binding;
    if (binding->kind == ARRAY && !binding->link)
        clear_array(binding);   // an array local to the call starts empty next time
    release_text(binding);
    binding->kind = VAR;
}

std::size_t count_formals(cell *formals) {
    std::size_t count = 0;
    while (next_list_item(formals))
        ++count;
    return count;
}

} // namespace

void set_return_value(cell *value) { return_value = value; }

void parameters_become_array(cell *variable) {
    // Only the bindings made after a binding can stand for it, so the walk
    // ends there; a global variable's walk goes through every call.
    bindings.visit_newest_first([variable](binding_slot &slot) {
        cell *binding = &slot.binding;
        if (binding == variable)
            return false;
        if (binding->kind == VAR && binding->link == variable && is_unset(binding))
            binding->kind = ARRAY;
        return true;
    });
}

namespace {

// Runs the call; `code` receives the completion code of its body.  As a
// statement of its own, the call passes a `next` in its body on as NEXT
// (when its caller could), so that it needs no unwinding.
cell *run_call(cell *node, bool as_statement, int *code) {
    cell *function = node->left;
    if (!function)
        report_error("impossible function call");
    if (function->kind != CALL || !function->value.function)
        report_error("variable \"%s\" cannot be used as a function", cell_name(function));
    if (call_depth >= CALL_DEPTH_LIMIT)
        report_error("function \"%s\" nesting level > %u", cell_name(function), CALL_DEPTH_LIMIT);
    cell *definition = function->value.function;

    // Every argument is evaluated before any formal is rebound, so an
    // argument that names a parameter sees the caller's value.
    std::size_t count = count_formals(definition->left);
    binding_slot *frame = bindings.take(count);
    cell *formals = definition->left, *actuals = node->right;
    for (binding_slot *slot = frame; cell *formal = next_list_item(formals); ++slot)
        bind_argument(*slot, formal, next_list_item(actuals));
    formals = definition->left;
    for (binding_slot *slot = frame; slot != frame + count; ++slot) {
        slot->formal = next_list_item(formals);
        slot->saved = slot->formal->right;
        slot->formal->right = &slot->binding;
    }

    bool outer_can_return = next_can_return;
    next_can_return = as_statement && outer_can_return;
    ++call_depth;
    *code = runstmts(definition->right);
    cell *result = *code == RETURN ? return_value : false_cell;
    for (binding_slot *slot = frame + count; slot != frame;)
        unbind(*--slot);
    bindings.give_back(count);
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
    bindings.give_back_all(unbind);
    next_can_return = true;
    call_depth = 0;
    hold_count = 0;
    abandon_walks();
}
