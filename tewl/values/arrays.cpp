// Arrays: an ARRAY cell heads a list of its elements, newest first; each
// element is an ordinary VAR symbol named "array[subscript" (several
// subscripts joined by SUBSEP).  SYMTAB subscripts name variables directly.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/values/storage.h"

cell *oldest_retired;

// An array's elements by integer subscript (below).
struct element_table {
    cell **slots;
    uint32_t capacity;
    uint32_t used;      // slots that hold an element, retired ones included
    uint32_t retired;   // of those, deleted elements kept for reuse
    uint32_t peak;      // the most live elements the table has held at once
};

namespace {

// A growable text: the element name being composed.
struct text_builder {
    char *text = nullptr;
    uint32_t length = 0;
    uint32_t capacity = 0;

    void reserve(uint32_t needed) {
        if (needed <= capacity)
            return;
        uint32_t grown = capacity ? capacity : 64;
        while (grown < needed)
            grown *= 2;
        char *bigger = static_cast<char *>(checked_malloc(grown));
        if (length)
            std::memcpy(bigger, text, length);
        std::free(text);
        text = bigger;
        capacity = grown;
    }
    void append(const char *piece, uint32_t size) {
        reserve(length + size + 1);
        std::memcpy(text + length, piece, size);
        length += size;
        text[length] = '\0';
    }
};

// The composed name of the most recent elemname call.  Composition appends
// only texts already computed, so a subscript whose evaluation composes
// another element name cannot disturb it.
text_builder element_name;

// Set by compose_name: the number the composed name ends in, when its key
// is the text of an integer from 0 to 999999999 (digits 0 otherwise).
name_number element_number;

// element_name := prefix "[" key.
void compose_name(const char *prefix, uint32_t prefix_length, const char *key, uint32_t key_length) {
    element_name.length = 0;
    element_name.reserve(prefix_length + 1 + key_length + 1);
    char *out = element_name.text;
    copy_text_bytes(out, prefix, prefix_length);
    out[prefix_length] = '[';
    copy_text_bytes(out + prefix_length + 1, key, key_length);
    element_name.length = prefix_length + 1 + key_length;
    out[element_name.length] = '\0';
    element_number = {};
}

// element_name := prefix "[" and the decimal text of `value`.  A
// subscript from 0 to 999999999 is written straight into the name,
// counting its digits and their sum on the way.
void compose_numbered(const char *prefix, uint32_t prefix_length, int32_t value) {
    if (value < 0 || value > 999999999) {
        uint32_t length;
        const char *text = int_text(value, &length);
        compose_name(prefix, prefix_length, text, length);
        return;
    }
    char digits[10];
    char *first = digits + sizeof digits;
    uint32_t rest = static_cast<uint32_t>(value), sum = 0;
    do {
        char digit = static_cast<char>('0' + rest % 10);
        *--first = digit;
        sum += static_cast<unsigned char>(digit);
        rest /= 10;
    } while (rest);
    uint32_t count = static_cast<uint32_t>(digits + sizeof digits - first);
    compose_name(prefix, prefix_length, first, count);
    element_number = {static_cast<uint32_t>(value), count, sum};
}

// The symbol named element_name (created when absent unless lookup_only).
cell *element_symbol(bool lookup_only) {
    if (element_number.digits)
        return symlookup(element_name.text, element_name.length, element_number, lookup_only);
    return symlookup(element_name.text, element_name.length, lookup_only);
}

// A subscript value that reads as an integer: an integer, or a whole real
// whose text is that of the integer.
bool integer_subscript(const cell *value, int32_t *number) {
    if (value->flags & V_INT) {
        *number = value->value.ival;
        return true;
    }
    if (!(value->flags & V_REAL))
        return false;
    double real = value->value.rval;
    if (!(real > -1e6 && real < 1e6) || real != static_cast<int32_t>(real) || (real == 0 && std::signbit(real)))
        return false;
    *number = static_cast<int32_t>(real);
    return true;
}

bool is_list_node(const cell *c) { return c && c->kind == LIST && (c->flags & V_EXPR); }

const char *name_of(const cell *c, uint32_t *length) {
    *length = c->name_length;
    return cell_name(c);
}

// Counts the elements put on lists and the lists reordered (asort).
unsigned long element_links;

// Puts a new element at the head of its array's list (the newest).
cell *linked_element(cell *array, cell *element) {
    if (!(element->flags & V_LINKED)) {
        ++element_links;
        element->right = array->right;
        if (array->right)
            array->right->element_prev = &element->right;
        array->right = element;
        element->element_prev = &array->right;
        element->flags |= V_LINKED;
    }
    return element;
}

// The elements of an array whose subscripts are the integers 0 .. capacity
// - 1, found without composing or hashing a name.  The table only caches
// what the symbol table holds: an element missing from it is looked up by
// name, an element found by name with such a subscript is entered, and an
// element leaves it when it leaves the symbol table.  Each element is in
// at most one table (indexed_by); freeing a table clears that mark on all
// it holds, so an element named like one of another array of the same
// name (a local array of a function) is never reached through a table
// that no longer exists.
cell *table_element(const cell *array, int32_t number) {
    const element_table *table = array->table;
    if (!table || number < 0 || static_cast<uint32_t>(number) >= table->capacity)
        return nullptr;
    return table->slots[number];
}

// Deleted elements kept for reuse.  Deleting an element of a table does
// not take it out of the symbol table: its record keeps its name, its
// place in its chain, its index slot and its table slot, and its kind
// becomes RETIRED, which every lookup and the SYMTAB walk read as absent.
// Creating it again (a[i] after delete a[i], split refilling after a
// shorter split) then costs no name, hash, probe or allocation: it moves
// to the head of its chain, where a new symbol would go, and the order
// of every chain, list and walk is the one removal and creation give.  A
// table keeps at most as many retired elements as it has held live ones
// at once, and dropping the table removes them.
// A creation of a new symbol removes the oldest retired element for good
// (symlookup), so that they never hold more than the symbols did.
cell **newest_retired_next = &oldest_retired;   // the link the next one goes in

bool retire_element(cell *element) {
    cell *array = element->indexed_by;
    if (element->kind != VAR || !array)
        return false;
    element_table *table = array->table;
    if (table->retired >= table->peak)
        return false;
    ++symbol_removals;
    ++table->retired;
    element->kind = RETIRED;
    element->right = nullptr;
    element->element_prev = newest_retired_next;
    *newest_retired_next = element;
    newest_retired_next = &element->right;
    return true;
}

void leave_retired_list(cell *element) {
    *element->element_prev = element->right;
    if (element->right)
        element->right->element_prev = element->element_prev;
    else
        newest_retired_next = element->element_prev;
    element->right = nullptr;
    element->element_prev = nullptr;
}

void note_live(element_table *table) {
    uint32_t live = table->used - table->retired;
    if (live > table->peak)
        table->peak = live;
}

// Room for subscript `number`, when the table would stay at least a
// quarter full (so that a few scattered large subscripts make no large
// table).
bool table_has_room(cell *array, uint32_t number) {
    element_table *table = array->table;
    if (table && number < table->capacity)
        return true;
    uint32_t capacity = table ? table->capacity : 0;
    uint32_t used = table ? table->used : 0;
    if (number >= 2 * capacity + 16 || used < capacity / 4)
        return false;
    uint32_t grown = capacity ? capacity : 16;
    while (grown <= number)
        grown *= 2;
    cell **slots = static_cast<cell **>(checked_malloc(grown * sizeof(cell *)));
    std::memset(slots, 0, grown * sizeof(cell *));
    if (table) {
        std::memcpy(slots, table->slots, capacity * sizeof(cell *));
        std::free(table->slots);
    } else {
        table = static_cast<element_table *>(checked_malloc(sizeof(element_table)));
        table->used = table->retired = table->peak = 0;
        array->table = table;
    }
    table->slots = slots;
    table->capacity = grown;
    return true;
}

void enter_in_table(cell *array, int32_t number, cell *element) {
    if (number < 0 || element->indexed_by || !table_has_room(array, static_cast<uint32_t>(number)))
        return;
    element_table *table = array->table;
    if (table->slots[number])
        return;
    table->slots[number] = element;
    ++table->used;
    note_live(table);
    element->indexed_by = array;
}

// Frees the table after clearing the mark of every element it holds and
// removing the retired ones.
void drop_element_table(cell *array) {
    element_table *table = array->table;
    if (!table)
        return;
    for (uint32_t i = 0; i < table->capacity && table->used; ++i)
        if (cell *element = table->slots[i]) {
            element->indexed_by = nullptr;
            --table->used;
            if (element->kind == RETIRED) {
                leave_retired_list(element);
                remove_symbol(element, true);
            }
        }
    free_element_table(array);
}

// SYMTAB[name]: the variable of that name, created if absent.
cell *symtab_variable(const char *name, uint32_t length) {
    cell *symbol = symlookup(name, length, false);
    // A function's symbol holds its handler or definition, not a value:
    // storing through it would destroy the function.
    if (symbol->kind == BUILTIN || symbol->kind == GETLINE || symbol->kind == CALL)
        report_error("function \"%s\" cannot be used as a variable", symbol_name(symbol));
    return symbol;
}

// What the last refill left: its array with the elements 1 .. count at
// room[k - 1], valid while no list has changed since and no symbol has
// been removed (so that splitting into the same array again need not
// check the list).
struct refill_memory {
    cell **room = nullptr;
    uint32_t capacity = 0;
    const cell *array = nullptr;
    const cell *head = nullptr;
    uint32_t count = 0;
    unsigned long links = 0, removals = 0, insertions = 0;
};
refill_memory last_refill;

void grow_room() {
    uint32_t grown = last_refill.capacity ? last_refill.capacity * 2 : 64;
    cell **bigger = static_cast<cell **>(checked_malloc(grown * sizeof(cell *)));
    if (last_refill.capacity)
        std::memcpy(bigger, last_refill.room, last_refill.capacity * sizeof(cell *));
    std::free(last_refill.room);
    last_refill.room = bigger;
    last_refill.capacity = grown;
}

inline cell *&room_slot(uint32_t index) {
    while (index >= last_refill.capacity)
        grow_room();
    return last_refill.room[index];
}

bool refill_remembered(const cell *array) {
    return last_refill.array == array && last_refill.head == array->right &&
           last_refill.links == element_links && last_refill.removals == symbol_removals;
}

// The element's subscript as a number when it is the decimal text of one
// from 1 to 999999999 (as element k of a refill is named), else 0.
uint32_t subscript_number(const cell *array, const cell *element) {
    uint32_t length;
    const char *key = element_key(array, element, &length);
    if (length == 0 || length > 9 || key[0] < '1' || key[0] > '9')
        return 0;
    uint32_t number = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (key[i] < '0' || key[i] > '9')
            return 0;
        number = number * 10 + static_cast<uint32_t>(key[i] - '0');
    }
    return number;
}

// When the array's elements are exactly 1 .. n (the list reads n, n - 1,
// ..., 1, newest first), remembers them in the room as a refill would.
bool remember_sequential_list(const cell *array) {
    uint32_t count = subscript_number(array, array->right), i = 0;
    for (cell *element = array->right; element; element = element->right, ++i) {
        if (i >= count || subscript_number(array, element) != count - i)
            return false;
        room_slot(i) = element;
    }
    if (i != count)
        return false;
    for (uint32_t low = 0, high = count - 1; low < high; ++low, --high) {
        cell *swap = last_refill.room[low];
        last_refill.room[low] = last_refill.room[high];
        last_refill.room[high] = swap;
    }
    last_refill.count = count;
    return true;
}

} // namespace

namespace {

// element_name := the name of array[number].
inline void compose_numbered_element(const cell *array, int32_t number) {
    uint32_t prefix_length;
    const char *prefix = name_of(array, &prefix_length);
    compose_numbered(prefix, prefix_length, number);
}

// element_name := the name of array[key].
inline void compose_keyed_element(const cell *array, const char *key, uint32_t length) {
    uint32_t prefix_length;
    const char *prefix = name_of(array, &prefix_length);
    compose_name(prefix, prefix_length, key, length);
}

// element_name := the name of array[value] for a subscript that is no
// integer (null: none).
inline void compose_text_element(const cell *array, const cell *value) {
    uint32_t size = 0;
    const char *text = value ? value_string(value, &size) : "";
    compose_keyed_element(array, text, size);
}

// element_name := the name of array[value], the value of a single
// subscript (null: none).
void compose_single(const cell *array, const cell *value) {
    int32_t number;
    if (value && integer_subscript(value, &number))
        compose_numbered_element(array, number);
    else
        compose_text_element(array, value);
}

// The element named element_name, by mode: created and linked for a
// reference, the true or false cell for a test.
inline cell *named_element(cell *array, element_mode mode) {
    if (mode == ELEMENT_TEST)
        return element_symbol(true) ? true_cell : false_cell;
    return linked_element(array, element_symbol(false));
}

// element_name := the name of array[subscripts] for a list of them.
void compose_list(const cell *array, cell *subscripts) {
    uint32_t prefix_length;
    const char *prefix = name_of(array, &prefix_length);
    // Each subscript may call functions that compose names themselves:
    // gather the parts in a builder of this call, then publish it.
    text_builder parts;
    parts.append(prefix, prefix_length);
    parts.append("[", 1);
    for (cell *rest = subscripts; rest; rest = is_list_node(rest) ? rest->right : nullptr) {
        cell *subscript = is_list_node(rest) ? rest->left : rest;
        if (rest != subscripts) {
            uint32_t separator_length;
            const char *separator = value_string(var_SUBSEP, &separator_length);
            parts.append(separator, separator_length);
        }
        uint32_t size;
        const char *text = exprstring(subscript, &size);
        parts.append(text, size);
    }
    std::free(element_name.text);
    element_name = parts;
    parts.text = nullptr;
    element_number = {};
}

} // namespace

const char *elemname(cell *array, cell *subscripts, uint32_t *length) {
    if (is_list_node(subscripts))
        compose_list(array, subscripts);
    else
        compose_single(array, subscripts ? resolve_value(subscripts, "exprstring") : nullptr);
    *length = element_name.length;
    return element_name.text;
}

void (*variable_became_array)(cell *variable);

[[gnu::noinline]] cell *resolve_array_operand(cell *operand) {
    while (operand->kind == PARAM && operand->right) {
        cell *binding = operand->right;
        operand = binding->link ? binding->link : binding;
    }
    if (operand->kind == ARRAY)
        return operand;
    // The shared never-assigned value stands for many operands: it never
    // becomes an array itself.
    if (is_unset(operand) && !(operand->flags & V_EXPR) && operand != unset_cell) {
        operand->kind = ARRAY;
        operand->right = nullptr;
        if (variable_became_array)
            variable_became_array(operand);
        return operand;
    }
    uint32_t length;
    report_error("scalar \"%s\" cannot be used as array", name_of(operand, &length));
}

namespace {

// The elements found last through constant subscripts (a["total"]).
// While no symbol leaves the table, a name always finds the same symbol
// (symbols that hide others are made only before running), so the same
// constant and array find the element they found before without a name, a
// hash or a probe.  An array is known by its record and its name, which
// also tell apart the local arrays that one binding record holds call
// after call.
struct remembered_element {
    const cell *constant = nullptr;
    const cell *array = nullptr;
    const char *array_name = nullptr;
    cell *element = nullptr;
    unsigned long removals = 0;
};
remembered_element remembered[64];

inline remembered_element &remembered_for(const cell *constant) {
    return remembered[(reinterpret_cast<uintptr_t>(constant) >> 4) & 63];
}

// The same for subscripts of one byte (a loop over the characters of a
// text), by the byte: the constant of an entry is null.
remembered_element remembered_bytes[256];

inline bool still_valid(const remembered_element &memo, const cell *array) {
    return memo.array == array && memo.removals == symbol_removals && memo.array_name == cell_name(array);
}

// The element of a subscript that is no integer (null: none); `subscript`
// is the subscript's node.
[[gnu::noinline]] cell *text_element(cell *array, const cell *subscript, const cell *value, element_mode mode) {
    remembered_element *memo = nullptr;
    const cell *constant = nullptr;
    if (subscript && subscript->kind == VALUE) {
        constant = subscript;
        memo = &remembered_for(subscript);
    } else if (value && (value->flags & V_STR) && value->length == 1) {
        memo = &remembered_bytes[static_cast<unsigned char>(value->value.sval[0])];
    }
    if (memo && memo->constant == constant && still_valid(*memo, array))
        return mode == ELEMENT_TEST ? true_cell : linked_element(array, memo->element);
    compose_text_element(array, value);
    cell *element = named_element(array, mode);
    if (memo && mode != ELEMENT_TEST)
        *memo = {constant, array, cell_name(array), element, symbol_removals};
    return element;
}

} // namespace

cell *element_reference(cell *array, cell *subscripts, element_mode mode) {
    array = array_operand(array);
    if (array == var_SYMTAB) {
        if (!subscripts || is_list_node(subscripts))
            report_error("SYMTAB must have exactly one index");
        uint32_t size;
        const char *text = exprstring(subscripts, &size);
        return symtab_variable(text, size);
    }
    if (is_list_node(subscripts)) {
        compose_list(array, subscripts);
        return named_element(array, mode);
    }
    cell *value = subscripts ? resolve_value(subscripts, "exprstring") : nullptr;
    int32_t number;
    if (!value || !integer_subscript(value, &number))
        return text_element(array, subscripts, value, mode);
    if (cell *element = table_element(array, number)) {
        if (element->kind == RETIRED) {
            if (mode == ELEMENT_TEST)
                return false_cell;
            revive_element(element, false);
        }
        // One made again through SYMTAB is on no list yet.
        return mode == ELEMENT_TEST ? true_cell : linked_element(array, element);
    }
    compose_numbered_element(array, number);
    cell *element = named_element(array, mode);
    if (mode != ELEMENT_TEST)
        enter_in_table(array, number, element);
    return element;
}

cell *element_for_key(cell *array, const char *key, uint32_t length) {
    if (array == var_SYMTAB)
        return symtab_variable(key, length);
    compose_keyed_element(array, key, length);
    return linked_element(array, element_symbol(false));
}

// Taking over elements 1 .. n in order moves each to the head of its chain
// and of the list; when the last refill of this array did just that and no
// symbol has been entered or removed since, doing it again changes
// nothing, and neither does deleting the leftovers first, so the elements
// stay where they are.
element_refill::element_refill(cell *array) : array_(array) {
    if (!array->right)
        return;
    if (refill_remembered(array)) {
        old_count_ = last_refill.count;
        if (array != var_SYMTAB && last_refill.insertions == symbol_insertions) {
            // The old elements are on the list and at the heads of their
            // chains exactly as taking them over again would leave them.
            in_place_ = last_refill.room;
            in_place_count_ = old_count_;
            ++symbol_removals;   // SYMTAB cursors find their place again
            return;
        }
    } else if (remember_sequential_list(array)) {
        old_count_ = last_refill.count;
    } else {
        delete_all_elements(array);
        return;
    }
    array->right = nullptr;
}

cell *element_refill::new_element(uint32_t k) {
    cell *element;
    if (k <= old_count_) {
        element = last_refill.room[k - 1];
        renew_symbol(element);
        element->flags &= ~V_LINKED;   // the old list was taken apart
        linked_element(array_, element);
    } else if ((element = table_element(array_, static_cast<int32_t>(k))) && element->kind == RETIRED) {
        revive_element(element, true);   // its kept text takes the field's
        linked_element(array_, element);
    } else if (array_ == var_SYMTAB) {
        uint32_t length;
        const char *key = int_text(static_cast<int32_t>(k), &length);
        element = element_for_key(array_, key, length);
    } else {
        compose_numbered_element(array_, static_cast<int32_t>(k));
        element = linked_element(array_, element_symbol(false));
        enter_in_table(array_, static_cast<int32_t>(k), element);
        // An element of that name on another array's list (a local array
        // named like this one) stays there: this array's elements are not
        // 1 .. k, and the next refill must not take it over.
        if (array_->right != element)
            foreign_ = true;
    }
    room_slot(k - 1) = element;
    if (in_place_)
        in_place_ = last_refill.room;   // the room may have grown
    made_ = k;
    return element;
}

void element_refill::finish() {
    if (!array_)
        return;
    if (in_place_ && made_ < old_count_) {
        // The leftovers are the newest elements, at the front of the list.
        cell *newest_kept = made_ ? last_refill.room[made_ - 1] : nullptr;
        array_->right = newest_kept;
        if (newest_kept)
            newest_kept->element_prev = &array_->right;
    }
    for (uint32_t k = made_ + 1; k <= old_count_; ++k) {
        cell *leftover = last_refill.room[k - 1];
        leftover->right = nullptr;
        leftover->element_prev = nullptr;
        leftover->flags &= ~V_LINKED;
        if (!retire_element(leftover))
            remove_symbol(leftover, true);
    }
    last_refill.array = foreign_ ? nullptr : array_;
    last_refill.head = array_->right;
    last_refill.count = made_;
    last_refill.links = element_links;
    last_refill.removals = symbol_removals;
    last_refill.insertions = symbol_insertions;
    array_ = nullptr;
}

void relink_elements(cell *array, cell **elements, std::size_t count) {
    ++element_links;
    array->right = elements[0];
    elements[0]->element_prev = &array->right;
    for (std::size_t i = 1; i < count; ++i) {
        elements[i - 1]->right = elements[i];
        elements[i]->element_prev = &elements[i - 1]->right;
    }
    elements[count - 1]->right = nullptr;
}

const char *element_key(const cell *array, const cell *element, uint32_t *length) {
    uint32_t skip = array->name_length + 1;
    if (skip > element->name_length)
        skip = element->name_length;
    *length = element->name_length - skip;
    return cell_name(element) + skip;
}

namespace {

void unlink_from_list(cell *element) {
    if ((element->flags & V_LINKED) && element->element_prev) {
        *element->element_prev = element->right;
        if (element->right)
            element->right->element_prev = element->element_prev;
    }
    element->right = nullptr;
    element->element_prev = nullptr;
    element->flags &= ~V_LINKED;
}

} // namespace

void delete_element(cell *element) {
    unlink_from_list(element);
    if (!retire_element(element))
        remove_symbol(element, true);
}

void delete_all_elements(cell *array) {
    while (cell *element = array->right) {
        unlink_from_list(element);
        remove_symbol(element, true);
    }
    drop_element_table(array);
}

void forget_retired_elements() {
    oldest_retired = nullptr;
    newest_retired_next = &oldest_retired;
}

bool remove_oldest_retired() {
    cell *element = oldest_retired;
    if (!element)
        return false;
    leave_retired_list(element);
    remove_symbol(element, true);
    return true;
}

void revive_element(cell *element, bool keep_text) {
    leave_retired_list(element);
    element_table *table = element->indexed_by->table;
    --table->retired;
    note_live(table);
    element->kind = VAR;
    if (!keep_text) {
        release_text(element);
        element->flags = V_STR | V_INTLIKE;
        element->value.sval = empty_string;
        element->length = 0;
    }
    reenter_symbol(element);
}

name_number forget_indexed_element(cell *element) {
    cell *array = element->indexed_by;
    element->indexed_by = nullptr;
    element_table *table = array->table;
    uint32_t length;
    const char *key = element_key(array, element, &length);
    name_number number;
    if (length == 0 || length > 9)
        return number;
    for (uint32_t i = 0; i < length; ++i) {
        number.value = number.value * 10 + static_cast<uint32_t>(key[i] - '0');
        number.digit_sum += static_cast<unsigned char>(key[i]);
    }
    number.digits = length;
    if (number.value < table->capacity && table->slots[number.value] == element) {
        table->slots[number.value] = nullptr;
        --table->used;
        if (element->kind == RETIRED)
            --table->retired;
    }
    return number;
}

void free_element_table(cell *array) {
    if (!array->table)
        return;
    std::free(array->table->slots);
    std::free(array->table);
    array->table = nullptr;
}
