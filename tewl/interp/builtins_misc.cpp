// system, close, asort and the getline symbol's handler.
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "runtime/runtime.h"
#include "tewl/interp/builtins.h"
#include "tewl/interp/loops.h"

namespace {

// The call node asort uses for its comparison function: f(array, key1, key2).
struct comparison_call {
    cell *node = nullptr;
    cell *first_key = nullptr, *second_key = nullptr;
    cell *array_slot = nullptr;   // the LIST link that holds the array
};

// A zeroed cell holding the empty string, allocated once and never freed here, because the
// comparison call reuses it from one asort to the next.
cell *permanent_value() {
    cell *c = static_cast<cell *>(std::calloc(1, sizeof(cell)));
    if (!c)
        report_error("insufficient memory for string storage");
    c->kind = VALUE;
    c->flags = V_STR;
    c->value.sval = empty_string;
    return c;
}

// V_EXPR marks the cell as a tree node. The argument walk in builtin_arguments follows a LIST to
// its right only when that flag is set.
cell *permanent_node(uint16_t kind, cell *left, cell *right) {
    cell *c = permanent_value();
    c->kind = kind;
    c->flags = V_EXPR;
    c->left = left;
    c->right = right;
    return c;
}

// Builds the tree CALL(function, LIST(array, LIST(key1, key2))) on first use and returns the same
// one afterwards. The function and array places start null, and builtin_asort must fill them
// before any comparison runs.
comparison_call &comparison() {
    static comparison_call call;
    if (!call.node) {
        call.first_key = permanent_value();
        call.second_key = permanent_value();
        cell *keys = permanent_node(LIST, call.first_key, call.second_key);
        call.array_slot = permanent_node(LIST, nullptr, keys);
        call.node = permanent_node(CALL, nullptr, call.array_slot);
    }
    return call;
}

// The slot borrows the key text that element_key returns and copies nothing, so both slots are set
// again before each comparison.
void set_key(cell *slot, cell *array, cell *element) {
    uint32_t length;
    slot->value.sval = const_cast<char *>(element_key(array, element, &length));
    slot->length = length;
}

// True when every collected element is still on the array's list (the
// comparison function may delete elements; sorting freed ones is unsafe).
bool all_still_present(cell *array, cell **elements, std::size_t count) {
    // A shorter list proves a deletion without any searching.
    std::size_t found = 0;
    for (cell *element = array->right; element; element = element->right)
        ++found;
    if (found < count)
        return false;
    // The count alone is not enough, since one element may have been deleted and another added.
    // Only addresses are compared: a collected element may already be freed and must not be read.
    for (std::size_t i = 0; i < count; ++i) {
        cell *element = array->right;
        while (element && element != elements[i])
            element = element->right;
        if (!element)
            return false;
    }
    return true;
}

bool belongs_after(cell *array, cell *first, cell *second, cell **elements, std::size_t count) {
    comparison_call &call = comparison();
    set_key(call.first_key, array, first);
    set_key(call.second_key, array, second);
    // The presence check walks the list once per element, so it runs only when this counter moved
    // during the call.
    unsigned long removals = symbol_removals;
    // Only the low 16 bits of the result decide, taken as signed: 1 means after, 32768 becomes
    // -32768 and does not, and 65536 becomes 0. Zero leaves the pair as it is.
    bool after = static_cast<int16_t>(exprint(callfunc(call.node))) > 0;
    if (symbol_removals != removals && !all_still_present(array, elements, count))
        report_error("%s: the comparison function deleted elements of the array", "asort");
    return after;
}

} // namespace

cell *builtin_system(cell *node) {
    builtin_arguments arguments(node, 1, 1);
    argument_text command(arguments.next());
    // Output printed so far must leave the buffer before the command writes, or the two would
    // appear in the wrong order.
    flush_standard_output();
    return make_int(rt::system(command.data()));
}

cell *builtin_close(cell *node) {
    builtin_arguments arguments(node, 1, 1);
    argument_text name(arguments.next());
    // An unknown name ends the run with an error, so a script only ever sees 0 from close.
    if (!close_named_stream(name.data(), name.length()))
        report_error("%s: no open file name \"%s\"", "close", name.data());
    return make_int(0);
}

// Sorts pointers to the elements and relinks the list once at the end, so the comparison function
// sees the array in its old order throughout.
cell *builtin_asort(cell *node) {
    builtin_arguments arguments(node, 2, 2);
    cell *array = array_target(arguments.next());
    if (array->kind != ARRAY)
        report_error("%s function requires an array", "asort");
    argument_text name(arguments.next());
    cell *function = symlookup(name.data(), name.length(), true);
    if (!function || function->kind != CALL || !function->value.function)
        report_error("%s: %s is not a function\n", "asort", name.data());

    std::size_t count = 0;
    for (cell *element = array->right; element; element = element->right)
        ++count;
    // Nothing to order, but the array and function were checked first, so a wrong name is reported
    // even for an empty array.
    if (count < 2)
        return unset_cell;
    // A vector: a next or exit inside the comparison function unwinds it.
    std::vector<cell *> order;
    order.reserve(count);
    for (cell *element = array->right; element; element = element->right)
        order.push_back(element);
    // Points into the vector's storage, so the vector must not grow while the sort uses it.
    cell **elements = order.data();

    comparison_call &call = comparison();
    call.node->left = function;
    call.array_slot->left = array;
    // A Shell sort: 10 elements are passed over with gaps 5, 2 and 1, the last being a plain
    // insertion sort. Elements that compare equal may change their relative order. Testing j >=
    // gap keeps the unsigned j - gap from wrapping below zero.
    for (std::size_t gap = count / 2; gap > 0; gap /= 2)
        for (std::size_t at = gap; at < count; ++at)
            for (std::size_t j = at; j >= gap; j -= gap) {
                if (!belongs_after(array, elements[j - gap], elements[j], elements, count))
                    break;
                cell *swap = elements[j - gap];
                elements[j - gap] = elements[j];
                elements[j] = swap;
            }

    // Elements the comparison function added stay in the array, after the
    // sorted ones, in the order of the list.
    std::unordered_set<const cell *> sorted(order.begin(), order.end());
    // Appending may move the vector's storage, so `elements` is not used from here on.
    for (cell *element = array->right; element; element = element->right)
        if (!sorted.count(element))
            order.push_back(element);
    relink_elements(array, order.data(), order.size());
    return unset_cell;
}

cell *builtin_getline(cell *node) { return run_getline(node); }
