// Aliases and the two name lists.  An alias is one node holding its name and
// members; 16 chains chosen by the sum of the name's characters, a new node
// at the head, so the newest definition of a name is found first.
#include "mail/aliases.h"

#include "mail/name_chains.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mail/interrupts.h"
#include "runtime/errors.h"

namespace mail {

namespace {

constexpr int ALIAS_CHAINS = 16;
constexpr std::size_t NAME_LIST_ROOM = 39;

struct alias_node {
    alias_node *next;
    std::vector<char *> words;   // the name, the members, a null entry
};

alias_node *chains[ALIAS_CHAINS];

int chain_of(const char *name) { return name_chain(name, ALIAS_CHAINS); }

void print_alias(const alias_node &alias) {
    std::printf("%s\t", alias.words[0]);
    for (std::size_t i = 1; alias.words[i] != nullptr; ++i)
        std::printf("%s%c", alias.words[i], alias.words[i + 1] != nullptr ? ' ' : '\n');
}

struct name_vector {
    std::vector<char *> names{nullptr};
};

// Never destroyed, like the alias chains: the names live as long as the process.
name_vector *const lists = new name_vector[2];

name_vector &list_of(name_list list) { return lists[list == name_list::alternates ? 0 : 1]; }

} // namespace

int define_alias(char *const *words) {
    auto *alias = new (std::nothrow) alias_node{nullptr, {}};
    if (alias == nullptr) {
        rt::perrorf("alias storage");
        return 3;
    }
    for (char *const *word = words; *word; ++word)
        alias->words.push_back(strdup(*word));
    alias->words.push_back(nullptr);
    int chain = chain_of(words[0]);
    alias->next = chains[chain];
    chains[chain] = alias;
    return 0;
}

char *const *alias_members(const char *name) {
    for (const alias_node *alias = chains[chain_of(name)]; alias; alias = alias->next)
        if (std::strcmp(alias->words[0], name) == 0)
            return alias->words.data() + 1;
    return nullptr;
}

void print_aliases(const char *name) {
    for (const alias_node *chain : chains)
        for (const alias_node *alias = chain; alias && !interrupt_pending(); alias = alias->next)
            if (name == nullptr || std::strcmp(alias->words[0], name) == 0)
                print_alias(*alias);
}

int add_names(name_list list, char *const *words) {
    std::vector<char *> &names = list_of(list).names;
    for (char *const *word = words; *word; ++word) {
        if (names.size() - 1 >= NAME_LIST_ROOM) {
            std::printf("%s: no room for \"%s\"\n", rt::program_name, *word);
            return 3;
        }
        names.insert(names.end() - 1, strdup(*word));
    }
    return 0;
}

void print_names(name_list list) {
    for (const char *const *name = list_names(list); *name; ++name)
        std::printf("%s\n", *name);
}

const char *const *list_names(name_list list) { return list_of(list).names.data(); }

} // namespace mail
