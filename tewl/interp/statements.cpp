// The pattern-action runner and the statement executor.
#include <vector>

#include "tewl/interp/interp.h"
#include "tewl/interp/loops.h"

namespace {

bool range_selects(cell *range) {
    if (range->flags & V_RANGE_ON) {
        if (exprtruth(range->right))
            range->flags &= ~V_RANGE_ON;
        return true;
    }
    if (!exprtruth(range->left))
        return false;
    if (!exprtruth(range->right))
        range->flags |= V_RANGE_ON;
    return true;
}

// Whether an item runs in the BEGIN or END phase.
bool selected_in_phase(cell *pattern) { return pattern && pattern->kind == phase; }

// Whether an item that is neither BEGIN nor END runs for the record.
inline bool selected_for_record(cell *pattern) {
    if (!pattern)
        return true;
    if (pattern->kind == LIST)
        return range_selects(pattern);
    return exprtruth(pattern);
}

// Runs the BEGIN or END items in order, until one ends the pass (next, exit).
void run_phase_items(const std::vector<cell *> &items) {
    for (cell *item : items)
        if (selected_in_phase(item->left) && item->right && runstmts(item->right))
            break;
}

int run_if(cell *statement) {
    cell *branches = statement->right;
    if (!branches || branches->kind != ELSE)
        report_error("internal execution tree error at \"%s\"", "if/else");
    cell *chosen = exprcond(statement->left) ? branches->left : branches->right;
    return chosen ? runstmts(chosen) : 0;
}

int run_statement(cell *statement) {
    switch (statement->kind) {
    case PRINT:
        run_print(statement);
        return 0;
    case PRINTF:
        run_printf(statement);
        return 0;
    case EXIT:
        throw program_exit{statement->left ? exprint(statement->left) : 0};
    case RETURN:
        return run_return(statement);
    case BREAK:
    case CONTINUE:
        return statement->kind;
    case NEXT:
        if (phase)
            report_error("inappropriate use of \"%s\"", "next");
        if (!next_can_return || hold_count)
            throw next_record{};
        return NEXT;
    case DELETE:
        run_delete(statement);
        return 0;
    case WHILE:
    case DO:
        return run_while(statement);
    case FOR:
        return run_for(statement);
    case FORIN:
        return run_forin(statement);
    case IF:
        return run_if(statement);
    case CALL:
        return call_statement(statement);
    default:
        evaluate_for_effect(statement);
        return 0;
    }
}

} // namespace

namespace {

// What every statement starts with: the temporaries released once the
// pool has run over, and the borrowed texts forgotten where no expression
// is in progress (outside any call).
inline void begin_statement(cell *statement) {
    if (temporaries_overflowed())
        release_temporaries();
    if (call_depth == 0)
        forget_borrowed_texts();
    current_node = statement;
}

// A statement that is an expression (no print, control statement, call
// or list): run_statement would only evaluate it.
bool is_expression_statement(const cell *statement) {
    return statement->kind != LIST && statement->kind != CALL && (statement->kind < PRINT || statement->kind > IF);
}

} // namespace

int runstmts(cell *statements) {
    for (cell *rest = statements; rest;) {
        cell *statement = next_list_item(rest);
        if (!statement)
            continue;
        begin_statement(statement);
        if (int code = run_statement(statement))
            return code;
    }
    return 0;
}

namespace {

// An item that can run for a record, as the record pass reads it: its
// pattern, its action, and the action again when it is a single
// expression statement, which runs without the statement dispatch.
struct record_item {
    cell *pattern;
    cell *action;
    cell *expression;
};

// The items of a program tree in order, and those of them that can run for
// a record (the BEGIN and END items left out), listed on the first pass
// over the tree: a record then visits only the items that may run for it.
struct pact_lists {
    cell *tree = nullptr;
    std::vector<cell *> all;
    std::vector<record_item> for_records;
};
pact_lists &lists = *new pact_lists;   // kept to the end: END runs during the exit

[[gnu::noinline]] void list_pacts(cell *tree) {
    lists.all.clear();
    lists.for_records.clear();
    for (cell *rest = tree; rest;) {
        cell *item = next_list_item(rest);
        if (!item || item->kind != PACT)
            report_error("internal execution tree error at \"%s\"", "PACT");
        lists.all.push_back(item);
        if (!item->left || (item->left->kind != BEGIN && item->left->kind != END)) {
            cell *action = item->right;
            cell *expression = action && is_expression_statement(action) ? action : nullptr;
            lists.for_records.push_back({item->left, action, expression});
        }
    }
    lists.tree = tree;
}

const pact_lists &pact_lists_of(cell *tree) {
    if (lists.tree != tree)
        list_pacts(tree);
    return lists;
}

// Runs the selected items for the record, until one ends the pass (next,
// exit).
inline void run_record_items(const std::vector<record_item> &items) {
    for (const record_item &item : items) {
        if (!selected_for_record(item.pattern))
            continue;
        if (item.expression) {
            begin_statement(item.expression);
            evaluate_for_effect(item.expression);
        } else if (item.action && runstmts(item.action)) {
            break;
        }
    }
}

} // namespace

bool prints_records_unchanged(cell *items) {
    const pact_lists &lists = pact_lists_of(items);
    if (lists.for_records.size() != 1)
        return false;
    // No pattern, or a constant that is true ("1" alone prints every record).
    if (cell *pattern = lists.for_records[0].pattern; pattern && (pattern->kind != VALUE || !exprtruth(pattern)))
        return false;
    cell *print = nullptr;
    for (cell *rest = lists.for_records[0].action; rest;)
        if (cell *statement = next_list_item(rest)) {
            if (print)
                return false;
            print = statement;
        }
    return print && print->kind == PRINT && !print->left && !print->right;
}

void runpacts(cell *items) {
    current_node = items;
    const pact_lists &lists = pact_lists_of(items);
    if (phase) {
        clear_record();
        run_phase_items(lists.all);
    } else {
        run_record_items(lists.for_records);
    }
    forget_borrowed_texts();
    // Nothing is in progress after a pass: release the temporaries of the
    // last few records before the pool runs over, so that the few texts
    // freed are the ones the next records allocate again.
    if (temporaries_piling_up())
        release_temporaries();
}
