// The password file: one user per line, fields separated by ';' (':' occurs
// in DOS paths): name;password[,aging];user;group;full name;home;shell.
// Lines are read whole, so a long line never turns into a second record.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/dos.h"
#include "runtime/rootdir.h"
#include "runtime/sysinfo.h"

namespace rt {

namespace {

struct password_state {
    unsigned generation = ~0u;
    std::FILE *file = nullptr;
    std::string line;
    char empty[1] = {'\0'};
    passwd record{};
};

password_state &state() {
    static password_state current;
    if (current.generation != dos::image_generation()) {
        if (current.file)
            std::fclose(current.file);
        current.file = nullptr;
        current.generation = dos::image_generation();
    }
    return current;
}

bool read_line(std::FILE *file, std::string &line) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        line += static_cast<char>(c);
    if (c == EOF && line.empty())
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The next ';'-separated field, NUL-terminated in place; the empty text
// once the line is used up.
char *next_field(char *&at, char *empty) {
    if (at == nullptr)
        return empty;
    char *field = at;
    char *end = std::strchr(at, ';');
    if (end) {
        *end = '\0';
        at = end + 1;
    } else {
        at = nullptr;
    }
    return field;
}

// Leading decimal digits, as a 16-bit number.
int leading_number(const char *text) {
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = (value * 10 + static_cast<unsigned>(*text - '0')) & 0xFFFF;
    return static_cast<int>(value);
}

passwd *parse(password_state &s) {
    char *at = s.line.data();
    passwd &r = s.record;
    r.pw_name = next_field(at, s.empty);
    r.pw_passwd = next_field(at, s.empty);
    char *comma = std::strchr(r.pw_passwd, ',');
    if (comma) {
        *comma = '\0';
        r.pw_age = comma + 1;
    } else {
        r.pw_age = s.empty;
    }
    r.pw_uid = leading_number(next_field(at, s.empty));
    r.pw_gid = leading_number(next_field(at, s.empty));
    r.pw_comment = s.empty;
    r.pw_gecos = next_field(at, s.empty);
    r.pw_dir = next_field(at, s.empty);
    r.pw_shell = next_field(at, s.empty);
    return &r;
}

} // namespace

passwd *getpwent() {
    password_state &s = state();
    if (s.file == nullptr)
        s.file = std::fopen(map_root_path("/etc/passwd"), "r");
    if (s.file == nullptr || !read_line(s.file, s.line))
        return nullptr;
    return parse(s);
}

void setpwent() {
    password_state &s = state();
    if (s.file)
        std::rewind(s.file);
}

passwd *getpwnam(const char *name) {
    setpwent();
    while (passwd *record = getpwent())
        if (std::strcmp(record->pw_name, name) == 0)
            return record;
    return nullptr;
}

} // namespace rt
