// Array elements against a model: the input bytes choose operations on a
// global array, a second one and an array cell of the same name as the
// first that is not a symbol (as a function's local array is), with
// subscripts given as integers, reals and texts, SYMTAB lookups of element
// names, deletion, deleting every element, refilling as split does and
// walking SYMTAB.
// The model knows elements only by name, as the symbol table does: a name
// is one symbol, on at most one array's list.  After each operation every
// list must read as the model's (newest first, with the values) and every
// subscript's membership must agree, whichever way the element is found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <string>

#include "tewl/syntax/fuzz/quiet_run.h"
#include "tewl/values/arrays.h"
#include "tewl/values/symbols.h"
#include "tewl/values/temporaries.h"

namespace {

struct choices {
    const uint8_t *at, *end;
    unsigned pick(unsigned n) { return at < end ? *at++ % n : 0; }
    bool more() const { return at < end; }
};

constexpr int32_t UNSET = -1;

struct model_symbol {
    int32_t value = UNSET;
    int owner = -1;   // the array whose list holds it, or -1
};

struct model {
    std::map<std::string, model_symbol> names;
    std::list<std::string> lists[3];   // names, newest first
};

const char *const array_names[3] = {"a", "b", "a"};

// A subscript: its text and the cell that gives it.
struct subscript {
    std::string text;
    cell *value;
};

subscript pick_subscript(choices &c) {
    static const int32_t numbers[] = {0, 1, 2, 3, 5, 7, 12, 15, 16, 17, 21, 31, 32, 33, 63, 64, 100, 1000, 99999};
    int32_t number = numbers[c.pick(sizeof numbers / sizeof numbers[0])];
    switch (c.pick(4)) {
    case 0: {
        std::string text = std::to_string(number);
        return {text, make_string(text.data(), static_cast<uint32_t>(text.size()), S_COPY)};
    }
    case 1:
        return {std::to_string(number), make_real(number)};
    case 2: {
        static const char *const texts[] = {"05", "x", "-1", "1.5", ""};
        std::string text = texts[c.pick(5)];
        return {text, make_string(text.data(), static_cast<uint32_t>(text.size()), S_COPY)};
    }
    default:
        return {std::to_string(number), make_int(number)};
    }
}

std::string element_name(int array, const std::string &key) { return std::string(array_names[array]) + "[" + key; }

// The model of an element reference: the symbol of that name, linked to
// this array when it was on no list.
model_symbol &model_reference(model &m, int array, const std::string &name) {
    model_symbol &symbol = m.names[name];
    if (symbol.owner < 0) {
        symbol.owner = array;
        m.lists[array].push_front(name);
    }
    return symbol;
}

void model_remove(model &m, const std::string &name) {
    auto found = m.names.find(name);
    if (found == m.names.end())
        return;
    if (found->second.owner >= 0)
        m.lists[found->second.owner].remove(name);
    m.names.erase(found);
}

void model_clear(model &m, int array) {
    std::list<std::string> names = m.lists[array];
    for (const std::string &name : names)
        model_remove(m, name);
}

void check(model &m, cell *const arrays[3]) {
    for (int i = 0; i < 3; ++i) {
        auto expected = m.lists[i].begin();
        for (cell *element = arrays[i]->right; element; element = element->right, ++expected) {
            if (expected == m.lists[i].end() || *expected != cell_name(element))
                std::abort();
            int32_t value = is_unset(element) ? UNSET : value_int(element);
            if (value != m.names[*expected].value)
                std::abort();
        }
        if (expected != m.lists[i].end())
            std::abort();
    }
}

void check_membership(model &m, cell *const arrays[3], choices &c) {
    int array = static_cast<int>(c.pick(3));
    subscript key = pick_subscript(c);
    bool present = m.names.count(element_name(array, key.text)) != 0;
    if ((element_reference(arrays[array], key.value, ELEMENT_TEST) == true_cell) != present)
        std::abort();
}

// The SYMTAB walk yields every assigned element once, and no deleted
// one (deleted elements may stay in the table, kept for reuse).
void check_symbol_walk(model &m) {
    std::map<std::string, int> seen;
    symbol_cursor cursor;
    while (cell *symbol = next_assigned_variable(cursor)) {
        std::string name(cell_name(symbol), symbol->name_length);
        if (name.find('[') != std::string::npos && ++seen[name] > 1)
            std::abort();
    }
    std::size_t assigned = 0;
    for (const auto &[name, symbol] : m.names)
        if (symbol.value != UNSET) {
            ++assigned;
            if (!seen.count(name))
                std::abort();
        }
    if (seen.size() != assigned)
        std::abort();
}

void step(model &m, cell *const arrays[3], choices &c) {
    int array = static_cast<int>(c.pick(3));
    switch (c.pick(8)) {
    case 0:
    case 1: {   // a[k] = v
        subscript key = pick_subscript(c);
        int32_t value = static_cast<int32_t>(c.pick(100));
        assigncell(element_reference(arrays[array], key.value, ELEMENT_REFERENCE), make_int(value));
        model_reference(m, array, element_name(array, key.text)).value = value;
        break;
    }
    case 2: {   // delete a[k]
        subscript key = pick_subscript(c);
        delete_element(element_reference(arrays[array], key.value, ELEMENT_REFERENCE));
        model_remove(m, element_name(array, key.text));
        break;
    }
    case 3: {   // SYMTAB["a[k"] = v, or only looked at
        subscript key = pick_subscript(c);
        std::string name = element_name(array, key.text);
        cell *symbol = element_reference(var_SYMTAB, make_string(name.data(), static_cast<uint32_t>(name.size()), S_COPY),
                                         ELEMENT_REFERENCE);
        model_symbol &entry = m.names[name];
        if (c.pick(2)) {
            int32_t value = static_cast<int32_t>(c.pick(100));
            assigncell(symbol, make_int(value));
            entry.value = value;
        }
        break;
    }
    case 4:   // delete a
        delete_all_elements(arrays[array]);
        model_clear(m, array);
        break;
    case 5: {   // split into a: each value stored as a number, or as split stores a field
        uint32_t count = c.pick(40);
        unsigned zeros = c.pick(24);   // texts of 1 to 26 bytes, shorter and longer than before
        element_refill refill(arrays[array]);
        model_clear(m, array);
        for (uint32_t k = 1; k <= count; ++k) {
            int32_t value = static_cast<int32_t>(k * 7);
            if (zeros) {
                std::string text = std::string((zeros + k) % 24, '0') + std::to_string(value);
                store_plain_text(refill.element(k), text.data(), static_cast<uint32_t>(text.size()));
            } else {
                assigncell(refill.element(k), make_int(value));
            }
            model_reference(m, array, element_name(array, std::to_string(k))).value = value;
        }
        break;
    }
    case 6:
        check_membership(m, arrays, c);
        break;
    default:
        check_symbol_walk(m);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    reset_symbol_table();
    running = false;
    hold_count = 0;
    fuzz_support::run_quietly([&] {
        create_startup_symbols(nullptr, " ");
        // The local array: an ARRAY cell that is not a symbol, named like "a".
        cell local{};
        local.kind = ARRAY;
        local.flags = V_STR | V_INTLIKE;
        local.value.sval = empty_string;
        local.name_elsewhere = "a";
        local.name_length = 1;
        local.name_place = NAME_ELSEWHERE;
        cell *const arrays[3] = {array_operand(symlookup("a", false)), array_operand(symlookup("b", false)), &local};
        model m;
        choices c{data, data + size};
        while (c.more()) {
            step(m, arrays, c);
            check(m, arrays);
        }
        // The local array ends as a function's does.
        delete_all_elements(&local);
        model_clear(m, 2);
        check(m, arrays);
    });
    reset_symbol_table();
    return 0;
}
