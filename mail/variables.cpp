// The variable store.  The table gives every variable its name, kind, index
// within its kind, default and read-only flag, in creation order; each is
// also a node at the head of one of 32 chains chosen by the sum of its
// name's characters (signed), which is the order `set` lists them in.
#include "mail/variables.h"

#include "mail/name_chains.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "runtime/startup.h"

namespace mail {

namespace {

enum variable_kind : unsigned char { KIND_NUMBER, KIND_STRING, KIND_BOOLEAN };

enum : unsigned char { FLAG_STATIC = 0x01, FLAG_READ_ONLY = 0x02 };

struct variable_spec {
    const char *name;
    variable_kind kind;
    // Counts within the kind, so it means nothing without it: VAR_CRT, VAR_HOME and VAR_ALLNET are
    // all 0 but select slots in three different arrays.
    int index;
    const char *default_text;   // strings: the default, null for absent
    long default_number;        // numbers and booleans (1 on)
    bool read_only;
    bool outside_table = false; // not in the built-in table: listed after it
};

// The row order matters: create_variables puts each row at the head of its chain, so of two names
// on one chain the later row is listed first. It is also the order of the environment import.
const variable_spec table[] = {
    {"crt", KIND_NUMBER, VAR_CRT, nullptr, 0, false},
    {"screen", KIND_NUMBER, VAR_SCREEN, nullptr, 0, false},
    {"toplines", KIND_NUMBER, VAR_TOPLINES, nullptr, 5, false},
    {"HOME", KIND_STRING, VAR_HOME, nullptr, 0, true},
    {"MAILRC", KIND_STRING, VAR_MAILRC, nullptr, 0, true},
    {"cmd", KIND_STRING, VAR_CMD, nullptr, 0, false},
    {"conv", KIND_STRING, VAR_CONV, nullptr, 0, false},
    {"DEAD", KIND_STRING, VAR_DEAD, nullptr, 0, false},
    {"EDITOR", KIND_STRING, VAR_EDITOR, "ed", 0, false},
    {"escape", KIND_STRING, VAR_ESCAPE, "~", 0, false},
    {"folder", KIND_STRING, VAR_FOLDER, nullptr, 0, false},
    {"MBOX", KIND_STRING, VAR_MBOX, nullptr, 0, false},
    {"LISTER", KIND_STRING, VAR_LISTER, "ls", 0, false},
    {"PAGER", KIND_STRING, VAR_PAGER, "pg", 0, false},
    {"prompt", KIND_STRING, VAR_PROMPT, "? ", 0, false},
    {"record", KIND_STRING, VAR_RECORD, nullptr, 0, false},
    {"sendmail", KIND_STRING, VAR_SENDMAIL, nullptr, 0, false},
    {"SHELL", KIND_STRING, VAR_SHELL, "sh", 0, false},
    {"sign", KIND_STRING, VAR_SIGN, nullptr, 0, false},
    {"Sign", KIND_STRING, VAR_SIGN_CAPITAL, nullptr, 0, false},
    {"VISUAL", KIND_STRING, VAR_VISUAL, "vi", 0, false},
    {"allnet", KIND_BOOLEAN, VAR_ALLNET, nullptr, 0, false},
    {"append", KIND_BOOLEAN, VAR_APPEND, nullptr, 0, false},
    {"askcc", KIND_BOOLEAN, VAR_ASKCC, nullptr, 0, false},
    {"asksub", KIND_BOOLEAN, VAR_ASKSUB, nullptr, 1, false},
    {"autoprint", KIND_BOOLEAN, VAR_AUTOPRINT, nullptr, 0, false},
    {"bang", KIND_BOOLEAN, VAR_BANG, nullptr, 0, false},
    {"debug", KIND_BOOLEAN, VAR_DEBUG, nullptr, 0, false},
    {"dot", KIND_BOOLEAN, VAR_DOT, nullptr, 0, false},
    {"header", KIND_BOOLEAN, VAR_HEADER, nullptr, 1, false},
    {"hold", KIND_BOOLEAN, VAR_HOLD, nullptr, 0, false},
    {"ignore", KIND_BOOLEAN, VAR_IGNORE, nullptr, 0, false},
    {"ignoreeof", KIND_BOOLEAN, VAR_IGNOREEOF, nullptr, 0, false},
    {"keep", KIND_BOOLEAN, VAR_KEEP, nullptr, 0, false},
    {"keepsave", KIND_BOOLEAN, VAR_KEEPSAVE, nullptr, 0, false},
    {"metoo", KIND_BOOLEAN, VAR_METOO, nullptr, 0, false},
    {"onehop", KIND_BOOLEAN, VAR_ONEHOP, nullptr, 0, false},
    {"outfolder", KIND_BOOLEAN, VAR_OUTFOLDER, nullptr, 0, false},
    {"page", KIND_BOOLEAN, VAR_PAGE, nullptr, 0, false},
    {"quiet", KIND_BOOLEAN, VAR_QUIET, nullptr, 0, false},
    {"save", KIND_BOOLEAN, VAR_SAVE, nullptr, 1, false},
    {"sendwait", KIND_BOOLEAN, VAR_SENDWAIT, nullptr, 0, false},
    {"showto", KIND_BOOLEAN, VAR_SHOWTO, nullptr, 0, false},
    {"htmlfilter", KIND_STRING, VAR_HTMLFILTER, nullptr, 0, false, true},
    {"rawmime", KIND_BOOLEAN, VAR_RAWMIME, nullptr, 0, false, true},
};

constexpr int CHAINS = 32;

struct variable_node {
    variable_node *next;
    variable_kind kind;
    unsigned char flags;
    int index;
    const char *name;
};

// One node per table row, linked in place, so the chains need no allocation and nothing on them is
// ever freed.
variable_node nodes[std::size(table)];
variable_node *chains[CHAINS];
variable_node *outside_chain;   // the variables outside the built-in table

long numbers[NUMBER_VARIABLES];
bool booleans[BOOLEAN_VARIABLES];
// The `owned` flag tells a strdup copy, which must be freed when replaced, from a literal default
// or empty_text, which must not be.
struct string_value_slot {
    const char *text = nullptr;   // null: absent
    bool owned = false;
};
string_value_slot strings[STRING_VARIABLES];

const char empty_text[] = "";

int chain_of(const char *name) { return name_chain(name, CHAINS); }

// Searches the name's hash chain and then the outside chain, since the variables kept off the hash
// chains would not be found otherwise. The comparison is case-sensitive: "sign" and "Sign" are two
// variables.
const variable_node *find(const char *name) {
    for (const variable_node *chain : {chains[chain_of(name)], outside_chain})
        for (const variable_node *node = chain; node; node = node->next)
            if (std::strcmp(node->name, name) == 0)
                return node;
    return nullptr;
}

// Takes over `text` when `owned` is true. The old copy is freed here, so a pointer obtained
// earlier from string_value or variable_text is dangling once the variable has been set or unset.
void store_string(int index, const char *text, bool owned) {
    string_value_slot &slot = strings[index];
    if (slot.owned)
        std::free(const_cast<char *>(slot.text));
    slot.text = text;
    slot.owned = owned;
}

// The common gate of set_variable and unset_variable: finds the node, or prints why the change is
// refused, with the command's name in front, as in: unset: "HOME" is a read only variable.
const variable_node *writable(const char *command, const char *name, bool force) {
    const variable_node *node = find(name);
    if (node == nullptr) {
        std::printf("%s: \"%s\" is not a variable\n", command, name);
        return nullptr;
    }
    if ((node->flags & FLAG_READ_ONLY) && !force) {
        std::printf("%s: \"%s\" is a read only variable\n", command, name);
        return nullptr;
    }
    return node;
}

} // namespace

// Must run once, before any lookup. A second call would link nodes that are already on a chain to
// themselves or each other, and find would then loop on an unknown name.
void create_variables() {
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const variable_spec &spec = table[i];
        variable_node &node = nodes[i];
        node = {nullptr, spec.kind, static_cast<unsigned char>(spec.read_only ? FLAG_READ_ONLY : 0), spec.index,
                spec.name};
        if (spec.kind == KIND_STRING && spec.default_text != nullptr)
            node.flags |= FLAG_STATIC;
        // A reference to the head pointer itself, so the two lines below insert at the front of
        // whichever chain was chosen.
        variable_node *&chain = spec.outside_table ? outside_chain : chains[chain_of(spec.name)];
        node.next = chain;
        chain = &node;
        switch (spec.kind) {
        case KIND_NUMBER: numbers[spec.index] = spec.default_number; break;
        case KIND_BOOLEAN: booleans[spec.index] = spec.default_number != 0; break;
        // Not owned, because the defaults are string literals; a null default leaves the variable
        // absent.
        case KIND_STRING: store_string(spec.index, spec.default_text, false); break;
        }
    }
}

// The values go through set_variable and follow its rules: a boolean comes on whatever text the
// environment holds, and a string is copied. Force is needed for HOME and MAILRC, which are
// read-only. The result is ignored, so one failure does not stop the rest of the import.
void import_environment() {
    for (const variable_spec &spec : table)
        if (const char *value = rt::getenv(spec.name))
            set_variable(spec.name, value, true);
}

long number_value(number_variable variable) { return numbers[variable]; }
bool is_on(boolean_variable variable) { return booleans[variable]; }
const char *string_value(string_variable variable) { return strings[variable].text; }
bool string_is_set(string_variable variable) {
    const char *text = strings[variable].text;
    return text != nullptr && *text != '\0';
}

int set_variable(const char *name, const char *value, bool force) {
    const variable_node *node = writable("set", name, force);
    if (node == nullptr)
        return 3;
    switch (node->kind) {
    // Base 0 lets the prefix choose the radix: "24", "0x18" and "030" all store 24. Text that does
    // not start with a number gives 0, and 4294967301, which is 2^32 + 5, is stored as 5.
    case KIND_NUMBER:
        // Numbers are 32-bit: a larger value keeps its low 32 bits.
        numbers[node->index] = value ? static_cast<int32_t>(std::strtoll(value, nullptr, 0)) : 0;
        break;
    // The value is not looked at, so "hold=no" turns hold on as well; only unset_variable turns a
    // boolean off.
    case KIND_BOOLEAN: booleans[node->index] = true; break;
    case KIND_STRING:
        if (value == nullptr) {
            store_string(node->index, empty_text, false);
        } else {
            // Copied before store_string frees the old text, so `value` may point into the
            // variable's present value, and a failed allocation leaves that value untouched.
            char *copy = strdup(value);
            if (copy == nullptr) {
                std::printf("set: no memory for \"%s\"\n", name);
                return 3;
            }
            store_string(node->index, copy, true);
        }
        break;
    }
    return 0;
}

// Does not bring defaults back: after unset, EDITOR is empty rather than "ed", toplines is 0 and
// asksub is off. Force is false, so read-only variables are refused.
int unset_variable(const char *name) {
    const variable_node *node = writable("unset", name, false);
    if (node == nullptr)
        return 3;
    switch (node->kind) {
    case KIND_NUMBER: numbers[node->index] = 0; break;
    case KIND_BOOLEAN: booleans[node->index] = false; break;
    // An empty text, not null, so an unset string stays distinct from one that was never set.
    case KIND_STRING: store_string(node->index, empty_text, false); break;
    }
    return 0;
}

// Null may mean an unknown name or an absent string; the caller cannot tell which from the result
// alone.
const char *variable_text(const char *name) {
    const variable_node *node = find(name);
    if (node == nullptr)
        return nullptr;
    // Shared by all calls, so a second number overwrites the text returned for the first. The
    // longest 64-bit value takes 20 characters and the null, which fits in 24.
    static char number_text[24];
    switch (node->kind) {
    case KIND_NUMBER:
        std::snprintf(number_text, sizeof number_text, "%ld", numbers[node->index]);
        return number_text;
    case KIND_BOOLEAN: return booleans[node->index] ? "YES" : "NO";
    case KIND_STRING: break;
    }
    return strings[node->index].text;
}

namespace {

// Prints only variables that hold something: zero numbers, booleans that are off and absent or
// empty strings are passed over.
void list_chain(const variable_node *chain) {
    for (const variable_node *node = chain; node; node = node->next) {
        switch (node->kind) {
        case KIND_NUMBER:
            // The low 32 bits are printed unsigned, unlike in variable_text: a number set to -1 is
            // listed as 4294967295 but read back there as "-1".
            if (numbers[node->index] != 0)
                std::printf("%s=%lu\n", node->name, static_cast<unsigned long>(static_cast<uint32_t>(numbers[node->index])));
            break;
        case KIND_BOOLEAN:
            if (booleans[node->index])
                std::printf("%s\n", node->name);
            break;
        case KIND_STRING: {
            const char *text = strings[node->index].text;
            if (text != nullptr && *text != '\0')
                std::printf("%s=\"%s\"\n", node->name, text);
            break;
        }
        }
    }
}

} // namespace

// Goes through the chains by number, so the order depends on the name hash and is not
// alphabetical.
void list_variables() {
    for (const variable_node *chain : chains)
        list_chain(chain);
    list_chain(outside_chain);
}

} // namespace mail
