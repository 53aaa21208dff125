// Aliases (16 hash chains, the newest definition of a name found first) and
// the two name lists: the alternates (the user's other names) and the ignore
// list (header fields hidden on display).  Owned by the core (aliases.cpp).
#pragma once

namespace mail {

// words[0] is the alias name, the rest (at least one) its members; null-ended.
// 0, or 3 after "alias storage" was reported.
int define_alias(char *const *words);

// The members of the newest alias of that name, null-ended, or null.  The
// vector stays valid until the next alias is defined.
char *const *alias_members(const char *name);

// Every alias (name null), or every definition of one name, newest first:
// "name\tmember member\n".
void print_aliases(const char *name);

enum class name_list { alternates, ignored };

// Appends copies of the null-ended words; 0, or 3 when the list is full.
int add_names(name_list list, char *const *words);
// One name per line.
void print_names(name_list list);
// The names, null-ended (an empty list is just the null entry).
const char *const *list_names(name_list list);

} // namespace mail
