// Placement of the suite's fixed absolute paths under ROOTDIR.  The result
// grows with the value, so a long ROOTDIR is placed whole.
#include <string>

#include "runtime/dos.h"
#include "runtime/rootdir.h"
#include "runtime/startup.h"

namespace rt {

namespace {

struct root_state {
    unsigned generation = ~0u;
    bool found = false;
    std::string root;       // without one trailing separator
    std::string result;
};

root_state &state() {
    static root_state current;
    if (current.generation != dos::image_generation()) {
        current = root_state{};
        current.generation = dos::image_generation();
    }
    return current;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Looks ROOTDIR up until a call finds it set; then keeps that value.
bool find_root(root_state &root) {
    if (!root.found) {
        const char *value = rt::getenv("ROOTDIR");
        if (value == nullptr)
            return false;
        root.found = true;
        root.root = value;
        if (!root.root.empty() && is_separator(root.root.back()))
            root.root.pop_back();
    }
    return true;
}

} // namespace

bool root_directory_set() { return find_root(state()); }

const char *map_root_path(const char *path) {
    root_state &root = state();
    if (!find_root(root))
        return path;
    if (!is_separator(path[0]))
        return path;
    root.result = root.root;
    root.result += path;
    return root.result.c_str();
}

} // namespace rt
