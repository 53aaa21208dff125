// The variable store: mail's fixed set of 43 variables (3 numbers, 18
// strings, 22 booleans), their values, and the 32 hash chains that `set`
// lists.  Owned by the core (variables.cpp).
//
// Other parts read values through the typed accessors below, by the
// variable's index within its kind.  A string is absent (never set), empty
// (unset, or set without a value) or a text; where a part asks whether a
// string variable "is set" it uses string_is_set, which counts an empty value
// as unset.  Results follow the handler convention: 0, or 3 after the error
// message has been printed.
#pragma once

namespace mail {

enum number_variable { VAR_CRT, VAR_SCREEN, VAR_TOPLINES, NUMBER_VARIABLES };

enum string_variable {
    VAR_HOME, VAR_MAILRC, VAR_CMD, VAR_CONV, VAR_DEAD, VAR_EDITOR, VAR_ESCAPE, VAR_FOLDER, VAR_MBOX,
    VAR_LISTER, VAR_PAGER, VAR_PROMPT, VAR_RECORD, VAR_SENDMAIL, VAR_SHELL, VAR_SIGN, VAR_SIGN_CAPITAL,
    VAR_VISUAL,
    VAR_HTMLFILTER,   // not in the built-in table: see below
    STRING_VARIABLES
};

enum boolean_variable {
    VAR_ALLNET, VAR_APPEND, VAR_ASKCC, VAR_ASKSUB, VAR_AUTOPRINT, VAR_BANG, VAR_DEBUG, VAR_DOT, VAR_HEADER,
    VAR_HOLD, VAR_IGNORE, VAR_IGNOREEOF, VAR_KEEP, VAR_KEEPSAVE, VAR_METOO, VAR_ONEHOP, VAR_OUTFOLDER,
    VAR_PAGE, VAR_QUIET, VAR_SAVE, VAR_SENDWAIT, VAR_SHOWTO,
    VAR_RAWMIME,      // not in the built-in table: see below
    BOOLEAN_VARIABLES
};

// Two variables of the MIME display stand outside the built-in table, so
// that `set` lists the built-in ones as before: `rawmime` (messages are
// shown as stored, nothing decoded) and `htmlfilter` (the command that shows
// an HTML part, reading it on its standard input).  They are set, unset,
// imported and looked up like the others, and `set` lists them after the
// built-in ones once they have a value.

// Creates every variable with its default and hash node (start-up step 2).
void create_variables();

// Every variable that the environment holds by exactly its name is set
// from it, in table order, read-only ones too (start-up step 4).
void import_environment();

long number_value(number_variable variable);
bool is_on(boolean_variable variable);
// The value, null when absent.
const char *string_value(string_variable variable);
// True when the value is present and not empty.
bool string_is_set(string_variable variable);

// `set name=value` and friends; force (the environment import) also sets
// read-only variables.  A null value: numbers 0, booleans on, strings empty.
int set_variable(const char *name, const char *value, bool force = false);
int unset_variable(const char *name);
// "%ld" of a number (static buffer), "YES"/"NO", a string's value (may be
// null or empty), or null for an unknown name.
const char *variable_text(const char *name);
// The output of `set` without arguments.
void list_variables();

} // namespace mail
