// while, do, for, for-in and delete.
#include <cstring>
#include <vector>

#include "tewl/interp/interp.h"
#include "tewl/interp/loops.h"

namespace {

// The for-in loops in progress over element lists: a deletion moves any
// loop whose next element is the one deleted past it, so the body may
// delete any element, not only the current one.
struct element_walk {
    cell *array;
    // The element the loop visits next, not the one its body is working on; null ends the loop at
    // its next test.
    cell *next;
};
// Nested loops stack up here, the innermost last.
std::vector<element_walk> walks;

// Must run before the element is deleted, since it reads the element's `right`. With a, b, c in
// the chain and the body at a, `next` is b; deleting b moves it to c.
void forget_element(cell *element) {
    for (element_walk &walk : walks)
        if (walk.next == element)
            walk.next = element->right;
}

// Completion of a loop body: true when the loop goes on; `code` becomes
// the loop's own completion.
bool loop_continues(int body_code, int &code) {
    if (body_code == 0 || body_code == CONTINUE)
        return true;
    // A break ends only this loop, so it becomes 0 and the statements after the loop run; any
    // other code, such as NEXT, is passed up to end the enclosing statements too.
    code = body_code == BREAK ? 0 : body_code;
    return false;
}

void assign_key(cell *variable, const char *key, uint32_t length) {
    cell *text = make_string(key, length, 0);
    if (variable->kind == PARAM)
        store_value(variable, text);
    else if (variable->kind == VAR)
        assigncell(variable, text);
    else
        report_error("array \"%s\" cannot be used as a scalar", cell_name(variable));
}

int walk_symbol_table(cell *variable, cell *body) {
    symbol_cursor cursor;
    int code = 0;
    while (cell *symbol = next_assigned_variable(cursor)) {
        assign_key(variable, symbol_name(symbol), symbol->name_length);
        if (!loop_continues(runstmts(body), code))
            break;
    }
    return code;
}

int walk_elements(cell *array, cell *variable, cell *body) {
    // An index, not a reference: a for-in inside the body pushes onto `walks`, which may move its
    // entries.
    std::size_t mine = walks.size();
    walks.push_back({array, array->right});
    int code = 0;
    while (cell *element = walks[mine].next) {
        // Stepped on before the body runs, so that the body may delete the current element.
        walks[mine].next = element->right;
        uint32_t length;
        const char *key = element_key(array, element, &length);
        assign_key(variable, key, length);
        if (!loop_continues(runstmts(body), code))
            break;
    }
    // An exception out of the body skips this, and the entry stays until abandon_walks.
    walks.resize(mine);
    return code;
}

} // namespace

cell *array_target(cell *operand) {
    // A parameter may be bound to another parameter, so the chain is followed to its end. An
    // unbound parameter comes back as it is, and callers must test the kind.
    while (operand->kind == PARAM && operand->right) {
        cell *binding = operand->right;
        operand = binding->link ? binding->link : binding;
    }
    return operand;
}

void end_walks(cell *array) {
    for (element_walk &walk : walks)
        if (walk.array == array)
            walk.next = nullptr;
}

void clear_array(cell *array) {
    // First, or the loops in progress would step to elements already deleted.
    end_walks(array);
    delete_all_elements(array);
}

void abandon_walks() { walks.clear(); }

int run_while(cell *statement) {
    int code = 0;
    // Only WHILE tests before the first round; DO enters the body at once.
    if (statement->kind == WHILE && !exprcond(statement->left))
        return 0;
    do {
        if (!loop_continues(runstmts(statement->right), code))
            return code;
    } while (exprcond(statement->left));
    return 0;
}

int run_for(cell *statement) {
    cell *head = statement->left;
    cell *init = head->left, *condition = head->right->left, *increment = head->right->right;
    if (init)
        evaluate_for_effect(init);
    int code = 0;
    while (exprcond(condition)) {
        if (!loop_continues(runstmts(statement->right), code))
            return code;
        // The increment does not go through runstmts, which releases temporaries before each
        // statement; with an empty body nothing else in the loop would.
        if (increment) {
            if (temporaries_overflowed())
                release_temporaries();
            evaluate_for_effect(increment);
        }
    }
    return 0;
}

int run_forin(cell *statement) {
    cell *head = statement->left;
    if (!head || head->kind != IN)
        report_error("internal execution tree error at \"%s\"", "for (var in array)");
    cell *array = array_target(head->right);
    if (array == var_SYMTAB)
        return walk_symbol_table(head->left, statement->right);
    // Anything but an array, such as a variable never used, gives no rounds and no error.
    if (array->kind != ARRAY)
        return 0;
    return walk_elements(array, head->left, statement->right);
}

void run_delete(cell *statement) {
    cell *operand = array_target(statement->left);
    if (operand->kind == ARRAY) {
        clear_array(operand);
        return;
    }
    if (operand->kind == INDEX) {
        cell *array = array_operand(operand->left);
        if (array != var_SYMTAB) {
            cell *element = element_reference(array, operand->right, ELEMENT_REFERENCE);
            forget_element(element);
            delete_element(element);
            return;
        }
    } else if (operand->kind == VAR && is_unset(operand)) {
        // Deleting a variable that was never set does nothing; one that holds a value is an error.
        return;
    }
    report_error("may delete only array element or array");
}
