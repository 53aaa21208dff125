// Calls of user-defined functions: every formal parameter gets a binding
// cell for the call (a copy of a scalar argument, or an array-kind cell
// whose link is the array it works on); bindings stack up in recursion.
#include <cstring>
#include <vector>

#include "tewl/interp/arith.h"
#include "tewl/interp/builtins.h"
#include "tewl/interp/interp.h"
#include "tewl/interp/loops.h"

unsigned call_depth;
bool next_can_return = true;

namespace {

// One formal's binding for a call: the cell its PARAM points at while the
// call runs, the formal, and the formal's binding before the call (formal
// stays null until every argument of the call is evaluated and the formal
// is rebound).  A binding that owns no text either holds one that lasts
// as long as the program (a constant's) or, with `borrowed`, one that a
// binding of an enclosing call lends it: that lasts while the call runs,
// since nothing in the call can reach the lender, but no longer.  Only
// the bindings given a text they do not own set `borrowed`; any other
// binding may keep the one its slot had, which costs at most a needless
// copy of the empty string when it is returned.
struct binding_slot {
    cell binding;
    cell *formal;
    cell *saved;
    bool borrowed;
};

// The slot of a binding (a PARAM's current binding is always a slot's).
inline binding_slot &slot_of(cell *binding) { return *reinterpret_cast<binding_slot *>(binding); }

// The bindings of the calls in progress, innermost last: each call takes
// one slot per formal, side by side, and gives them back on return.  The
// slots lie in blocks that never move, since formals and the bindings of
// callees point at them, so calls need no allocation once the deepest
// recursion has been reached.  A slot not in use holds nothing: no formal,
// no text, no elements.
class binding_stack {
public:
    binding_stack() {
        blocks_.push_back(new_block(BLOCK_SLOTS));
        enter_block(0);
    }
    // `count` side-by-side slots for the formals of a call.
    binding_slot *take(std::size_t count) {
        if (free_ < count)
            next_block(count);
        binding_slot *slots = top_;
        top_ += count;
        free_ -= count;
        return slots;
    }
    // Gives back the `count` slots that take gave last.  A block that
    // empties stays the current one until a frame below it is given back,
    // so that calls going up and down across its start take no steps.
    void give_back(std::size_t count) {
        if (top_ == base_ && current_ > 0)
            previous_block();
        top_ -= count;
        free_ += count;
    }
    // The slots in use, newest first, for `visit`, until it returns false.
    template <typename visitor> void visit_newest_first(visitor visit) {
        blocks_[current_].used = static_cast<std::size_t>(top_ - base_);
        for (std::size_t b = current_ + 1; b-- > 0;)
            for (std::size_t i = blocks_[b].used; i-- > 0;)
                if (!visit(blocks_[b].slots[i]))
                    return;
    }
    // Every slot in use, newest first, for `visit` (which leaves it unused).
    template <typename visitor> void give_back_all(visitor visit) {
        for (;;) {
            while (top_ != base_) {
                visit(*--top_);
                ++free_;
            }
            if (current_ == 0)
                return;
            previous_block();
        }
    }

private:
    static constexpr std::size_t BLOCK_SLOTS = 64;
    // A block's slots; `used` counts those in use while a later block is
    // the current one (the current block's end in use is top_).
    struct block {
        binding_slot *slots;
        std::size_t capacity, used;
    };
    static block new_block(std::size_t capacity) { return {new binding_slot[capacity](), capacity, 0}; }
    void enter_block(std::size_t index) {
        current_ = index;
        base_ = blocks_[index].slots;
        top_ = base_ + blocks_[index].used;
        free_ = blocks_[index].capacity - blocks_[index].used;
    }
    // Moves on to the block after the current one, made (or remade) with
    // room for `count` slots.
    [[gnu::noinline]] void next_block(std::size_t count) {
        blocks_[current_].used = static_cast<std::size_t>(top_ - base_);
        std::size_t next = current_ + 1;
        std::size_t capacity = count > BLOCK_SLOTS ? count : BLOCK_SLOTS;
        if (next == blocks_.size()) {
            blocks_.push_back(new_block(capacity));
        } else if (blocks_[next].capacity < count) {
            delete[] blocks_[next].slots;
            blocks_[next] = new_block(capacity);
        }
        blocks_[next].used = 0;
        enter_block(next);
    }
    // The current block is empty: back to the one before it.
    [[gnu::noinline]] void previous_block() {
        blocks_[current_].used = 0;
        enter_block(current_ - 1);
    }

    binding_slot *top_, *base_;   // the current block's next free slot and first slot
    std::size_t free_;            // slots after top_ in the current block
    std::vector<block> blocks_;
    std::size_t current_ = 0;
};
// Kept to the very end: a run that stops inside calls (an error, exit)
// leaves their bindings in use until the process is gone.
binding_stack &bindings = *new binding_stack;

// A function's formals in order, read off its definition on its first
// call and kept on the definition (the tree never changes while running).
struct formal_list {
    std::size_t count;
    cell **formals;
};

std::size_t count_formals(cell *formals) {
    std::size_t count = 0;
    while (next_list_item(formals))
        ++count;
    return count;
}

[[gnu::noinline]] formal_list *list_formals(cell *definition) {
    auto *list = new formal_list;   // kept with the tree, to the end
    list->count = count_formals(definition->left);
    list->formals = new cell *[list->count + 1];
    cell *rest = definition->left;
    for (std::size_t i = 0; i < list->count; ++i)
        list->formals[i] = next_list_item(rest);
    definition->value.pointer = list;
    return list;
}

inline formal_list *formals_of(cell *definition) {
    auto *list = static_cast<formal_list *>(definition->value.pointer);
    return list ? list : list_formals(definition);
}

// What the last return statement left for its call: a value cell, or
// returned_number when the value is a number (which needs no temporary).
// Read by the call before anything else can run.
cell *returned;
cell returned_number = [] {
    cell c{};
    c.kind = VALUE;
    c.flags = V_INT | V_INTLIKE;
    return c;
}();

// A number put into a cell that holds no text of its own.
inline void put_number(cell *c, number n) {
    if (n.real) {
        c->flags = V_REAL | V_REALLIKE;
        c->value.rval = n.value;
    } else {
        c->flags = V_INT | V_INTLIKE;
        c->value.ival = n.integer;
    }
}

void return_number(number n) {
    put_number(&returned_number, n);
    returned = &returned_number;
}

// A slot's binding made afresh, for `formal`, of `kind`, holding the
// never-assigned value.  A free slot holds no text, elements or table, so
// only the fields a value sets are set again.
inline cell *new_binding(binding_slot &slot, uint16_t kind, const cell *formal) {
    cell *binding = &slot.binding;
    binding->kind = kind;
    binding->flags = V_STR | V_INTLIKE;
    binding->value.sval = empty_string;
    binding->length = 0;
    binding->link = nullptr;
    binding->right = nullptr;
    binding->left = nullptr;
    // A binding takes its formal's name (a formal is a symbol).  A slot
    // keeps the name it had: the calls of one function at one depth find
    // it there already.
    if (binding->name_elsewhere != symbol_name(formal)) {
        binding->name_elsewhere = symbol_name(formal);
        binding->name_length = formal->name_length;
        binding->name_place = NAME_ELSEWHERE;
    }
    return binding;
}

// A value made just now for one use (a concatenation's or a built-in's
// new text): its text can be taken over instead of copied.
inline bool is_fresh_text(const cell *value, const cell *made_by) {
    return value->kind == VALUE && (value->flags & (V_OWNED | V_STR)) == (V_OWNED | V_STR) &&
           (made_by->kind == CONCAT || made_by->kind == BUILTIN);
}

// A binding's copy of a string whose text lasts as long as the program
// (a constant of the program, or a caller's binding that holds such a
// text): the text is shared, not copied.  A binding's text that it does
// not own is always such a text (or the shared empty string).
inline void share_lasting_text(cell *binding, const cell *value) {
    binding->value.sval = value->value.sval;
    binding->length = value->length;
    binding->flags = value->flags & (V_STR | V_NUMERIC);
}

inline bool holds_lasting_text(const cell *c) { return (c->flags & (V_STR | V_OWNED)) == V_STR; }

// A number or string value stored into a fresh binding, as assigncell
// would store it.
void bind_value(cell *binding, cell *value, const cell *made_by) {
    if (value->flags & (V_INT | V_REAL)) {
        binding->value = value->value;
        binding->flags = value->flags & ~(V_SPECIAL | V_LINKED | V_OWNED | V_EXPR | V_RANGE_ON);
    } else if (is_fresh_text(value, made_by)) {
        share_lasting_text(binding, value);
        binding->flags |= V_OWNED;
        value->flags &= ~V_OWNED;
    } else {
        assigncell(binding, value);
    }
}

// The cell whose string text a substr call's subject is when that text
// outlives the call being bound: a parameter's binding or a constant
// (null for any other subject).
cell *lasting_subject(cell *substr_call) {
    cell *rest = substr_call->right;
    cell *subject = next_list_item(rest);
    if (!subject)
        return nullptr;
    if (subject->kind == PARAM && subject->right && subject->right->kind == VAR)
        subject = subject->right;
    else if (subject->kind != VALUE || !(subject->flags & V_OWNED))
        return nullptr;   // a constant owns its text; a temporary never is an argument's subject
    return (subject->flags & (V_STR | V_INT | V_REAL)) == V_STR ? subject : nullptr;
}

// f(substr(s, m)) where s is a parameter or a constant: a result that is
// a tail of s's text (which substr gives in place) is shared by the
// binding, not copied; `later` are the arguments still to be evaluated,
// which must not be able to change s.  Any other result is copied.
bool bind_substring(binding_slot &slot, const cell *formal, cell *actual, const cell *later) {
    cell *subject = lasting_subject(actual);
    if (!subject || may_change_values(later))
        return false;
    cell *binding = new_binding(slot, VAR, formal);
    current_node = actual;
    ++hold_count;
    uint32_t length;
    const char *text = builtin_text(actual, &length);
    --hold_count;
    const char *own = subject->value.sval;
    if (text < own || text > own + subject->length) {
        store_text_copy(binding, text, length);
        return true;
    }
    binding->value.sval = const_cast<char *>(text);
    binding->length = length;
    binding->flags = V_STR;
    // A binding's text is lent, unless it is a lasting one; a constant's lasts.
    slot.borrowed = subject->kind == VAR && ((subject->flags & V_OWNED) || slot_of(subject).borrowed);
    return true;
}

// The binding a formal receives for one actual argument (or none), with
// `later` the arguments after it.
void bind_argument(binding_slot &slot, const cell *formal, cell *actual, const cell *later) {
    if (!actual) {
        new_binding(slot, VAR, formal);
        return;
    }
    uint16_t kind = actual->kind;
    if (kind >= ADD && kind <= MOD) {
        // f(n - 1): the number goes into the binding without a temporary.
        cell *binding = new_binding(slot, VAR, formal);
        current_node = actual;
        put_number(binding, arithmetic_number(kind, actual->left, actual->right));
        return;
    }
    if (kind == PARAM) {
        cell *caller = actual->right;
        cell *binding = new_binding(slot, caller->kind, formal);
        binding->link = caller->link ? caller->link : caller;
        if (caller->kind == ARRAY)
            return;
        if (holds_lasting_text(caller)) {
            share_lasting_text(binding, caller);
            slot.borrowed = slot_of(caller).borrowed;
        } else
            bind_value(binding, caller, actual);
        return;
    }
    if (kind == ARRAY) {
        cell *binding = new_binding(slot, ARRAY, formal);
        binding->link = actual;
        return;
    }
    if (kind == BUILTIN && actual->left->value.handler == builtin_substr &&
        bind_substring(slot, formal, actual, later))
        return;
    cell *binding = new_binding(slot, VAR, formal);
    if (kind == VALUE && (actual->flags & (V_STR | V_OWNED)) == (V_STR | V_OWNED)) {
        // A string constant of the program, which owns its text to the end
        // (a value made at run time, such as asort's keys, owns none).
        share_lasting_text(binding, actual);
        slot.borrowed = false;
        return;
    }
    if (kind == VAR)
        binding->link = actual;
    cell *value = kind == CALL ? call_result(actual) : operand_value(actual);
    bind_value(binding, value->kind == ARRAY ? unset_cell : value, actual);
}

// Frees what the slot's binding holds, once its formal is restored: the
// slot is left holding nothing.
inline void release_binding(binding_slot &slot) {
    slot.formal = nullptr;
    cell *binding = &slot.binding;
    if (binding->kind == ARRAY && !binding->link)
        clear_array(binding);   // an array local to the call starts empty next time
    release_text(binding);
    binding->kind = VAR;
}

// The same for a slot of a call that may not have bound it yet.
void unbind(binding_slot &slot) {
    if (slot.formal)
        slot.formal->right = slot.saved;
    release_binding(slot);
}

// The value a call gives its caller, settled before its bindings go: a
// number as returned_number, a binding's own text handed over to a
// temporary, any other variable's value copied.
cell *settled_value(cell *value, const binding_slot *frame, std::size_t count) {
    if (value->kind == VALUE)
        return value;   // a temporary, a constant or returned_number
    if (value->flags & (V_INT | V_REAL)) {
        returned_number.flags = value->flags & (V_INT | V_REAL | V_NUMERIC);
        returned_number.value = value->value;
        return &returned_number;
    }
    auto at = reinterpret_cast<uintptr_t>(value), first = reinterpret_cast<uintptr_t>(frame);
    bool own_binding = at - first < count * sizeof(binding_slot);
    if (own_binding && slot_of(value).borrowed && !(value->flags & V_OWNED)) {
        // The lender's text goes when the caller's bindings do: a copy.
        cell *copy = make_string(value->value.sval, value->length, S_COPY);
        copy->flags = (copy->flags & V_OWNED) | (value->flags & (V_STR | V_NUMERIC));
        return copy;
    }
    if (own_binding && (value->flags & V_STR)) {
        cell *handed = make_string(value->value.sval, value->length, 0);
        handed->flags = value->flags & (V_STR | V_NUMERIC | V_OWNED);
        value->flags &= ~V_OWNED;
        return handed;
    }
    return assigncell(make_int(0), value);
}

[[noreturn, gnu::noinline, gnu::cold]] void refuse_call(const cell *function) {
    if (!function)
        report_error("impossible function call");
    if (function->kind != CALL || !function->value.function)
        report_error("variable \"%s\" cannot be used as a function", cell_name(function));
    report_error("function \"%s\" nesting level > %u", cell_name(function), CALL_DEPTH_LIMIT);
}

cell *returned_value(cell *expression);

// A function's body.  Its statements run here, as runstmts would run
// them, up to a return or an if whose chosen branch is one statement,
// which run here as well: a recursion then nests no frames of the
// processor's stack other than the call's own (deep recursions ran
// slower with every frame the return addresses no longer fitted).
inline int run_body(cell *body) {
    for (cell *rest = body; rest;) {
        cell *statement = next_list_item(rest);
        if (!statement)
            continue;
        for (;;) {
            uint16_t kind = statement->kind;
            if (kind != RETURN && kind != IF)
                break;
            if (temporaries_overflowed())
                release_temporaries();
            current_node = statement;
            if (kind == RETURN) {
                returned = statement->left ? returned_value(statement->left) : false_cell;
                return RETURN;
            }
            cell *branches = statement->right;
            if (!branches || branches->kind != ELSE)
                return runstmts(statement);   // reports the broken if
            statement = exprcond(statement->left) ? branches->left : branches->right;
            if (!statement)
                break;
            if (statement->kind == LIST) {
                if (int code = runstmts(statement))
                    return code;
                statement = nullptr;
                break;
            }
        }
        if (statement)
            if (int code = runstmts(statement))
                return code;
    }
    return 0;
}

// What a call ends with: its value (settled_value's) and the completion
// code of its body (in registers).
struct call_end {
    cell *value;
    int code;
};

// Runs the call.  As a statement of its own, the call passes a `next` in
// its body on as NEXT (when its caller could), so that it needs no
// unwinding.
call_end run_call(cell *node, bool as_statement) {
    cell *function = node->left;
    if (!function || function->kind != CALL || !function->value.function || call_depth >= CALL_DEPTH_LIMIT)
        refuse_call(function);
    cell *definition = function->value.function;
    const formal_list *list = formals_of(definition);
    std::size_t count = list->count;
    cell *const *formals = list->formals;

    // Every argument is evaluated before any formal is rebound, so an
    // argument that names a parameter sees the caller's value.
    binding_slot *frame = bindings.take(count);
    cell *actuals = node->right;
    for (std::size_t i = 0; i < count; ++i) {
        cell *actual = next_list_item(actuals);
        bind_argument(frame[i], formals[i], actual, actuals);
    }
    for (std::size_t i = 0; i < count; ++i) {
        frame[i].formal = formals[i];
        frame[i].saved = formals[i]->right;
        formals[i]->right = &frame[i].binding;
    }

    bool outer_can_return = next_can_return;
    next_can_return = as_statement && outer_can_return;
    ++call_depth;
    int code = run_body(definition->right);
    cell *result = code == RETURN ? settled_value(returned, frame, count) : false_cell;
    for (std::size_t i = count; i-- > 0;) {
        formals[i]->right = frame[i].saved;
        release_binding(frame[i]);
    }
    bindings.give_back(count);
    --call_depth;
    next_can_return = outer_can_return;
    current_node = node;
    return {result, code};
}

// The value of a return statement's expression, into `returned`: a
// conditional's branch taken, arithmetic as a number, a call's value
// handed on as it came.
inline cell *returned_value(cell *expression) {
    for (;;) {
        uint16_t kind = expression->kind;
        if (kind == COND) {
            current_node = expression;
            cell *branches = expression->right;
            if (!branches || branches->kind != COLON)
                report_error("internal execution tree error at \"%s\"", "?:");
            expression = exprcond(expression->left) ? branches->left : branches->right;
            continue;
        }
        if (kind >= ADD && kind <= MOD) {
            current_node = expression;
            return_number(arithmetic_number(kind, expression->left, expression->right));
            return returned;
        }
        if (kind == CALL)
            return call_result(expression);
        return operand_value(expression);
    }
}

} // namespace

int run_return(cell *statement) {
    if (call_depth == 0)
        report_error("return outside of a function");
    returned = statement->left ? returned_value(statement->left) : false_cell;
    return RETURN;
}

cell *call_result(cell *node) {
    current_node = node;
    return run_call(node, false).value;
}

// Out of line, so that exprreduce reaches it by a jump.
[[gnu::noinline]] cell *callfunc(cell *node) {
    cell *value = call_result(node);
    if (value != &returned_number)
        return value;
    return (value->flags & V_REAL) ? make_real(value->value.rval) : make_int(value->value.ival);
}

int call_statement(cell *node) { return run_call(node, true).code == NEXT ? NEXT : 0; }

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

void abandon_calls() {
    bindings.give_back_all(unbind);
    next_can_return = true;
    call_depth = 0;
    hold_count = 0;
    abandon_walks();
}
