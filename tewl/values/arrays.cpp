// Arrays: an ARRAY cell heads a list of its elements, newest first; each
// element is an ordinary VAR symbol named "array[subscript" (several
// subscripts joined by SUBSEP).  SYMTAB subscripts name variables directly.
#include <cstdlib>
#include <cstring>

#include "tewl/values/cell.h"
#include "tewl/values/storage.h"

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

bool is_list_node(const cell *c) { return c && c->kind == LIST && (c->flags & V_EXPR); }

const char *name_of(const cell *c, uint32_t *length) {
    if (!c->name) {
        *length = 0;
        return "";
    }
    *length = c->name_length;
    return c->name;
}

} // namespace

const char *elemname(cell *array, cell *subscripts, uint32_t *length) {
    uint32_t prefix_length;
    const char *prefix = name_of(array, &prefix_length);
    if (!is_list_node(subscripts)) {
        uint32_t size = 0;
        const char *text = subscripts ? exprstring(subscripts, &size) : "";
        element_name.length = 0;
        element_name.append(prefix, prefix_length);
        element_name.append("[", 1);
        element_name.append(text, size);
    } else {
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
    }
    *length = element_name.length;
    return element_name.text;
}

cell *array_operand(cell *operand) {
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
        return operand;
    }
    uint32_t length;
    report_error("scalar \"%s\" cannot be used as array", name_of(operand, &length));
}

cell *element_reference(cell *array, cell *subscripts, element_mode mode) {
    array = array_operand(array);
    if (array == var_SYMTAB) {
        if (!subscripts || is_list_node(subscripts))
            report_error("SYMTAB must have exactly one index");
        uint32_t size;
        const char *text = exprstring(subscripts, &size);
        cell *symbol = symlookup(text, size, false);
        // A function's symbol holds its handler or definition, not a value:
        // storing through it would destroy the function.
        if (symbol->kind == BUILTIN || symbol->kind == GETLINE || symbol->kind == CALL)
            report_error("function \"%s\" cannot be used as a variable", symbol->name);
        return symbol;
    }
    uint32_t length;
    const char *name = elemname(array, subscripts, &length);
    if (mode == ELEMENT_TEST)
        return symlookup(name, length, true) ? true_cell : false_cell;
    cell *element = symlookup(name, length, false);
    if (!(element->flags & V_LINKED)) {
        element->right = array->right;
        if (array->right)
            array->right->element_prev = &element->right;
        array->right = element;
        element->element_prev = &array->right;
        element->flags |= V_LINKED;
    }
    return element;
}

const char *element_key(const cell *array, const cell *element, uint32_t *length) {
    uint32_t skip = array->name ? array->name_length + 1 : 1;
    if (skip > element->name_length)
        skip = element->name_length;
    *length = element->name_length - skip;
    return element->name + skip;
}

void delete_element(cell *element) {
    if ((element->flags & V_LINKED) && element->element_prev) {
        *element->element_prev = element->right;
        if (element->right)
            element->right->element_prev = element->element_prev;
    }
    element->right = nullptr;
    element->element_prev = nullptr;
    element->flags &= ~V_LINKED;
    remove_symbol(element, true);
}

void delete_all_elements(cell *array) {
    while (array->right)
        delete_element(array->right);
}
