// Generated programs that mix field assignments, $0 assignments, getline,
// sub and gsub and function calls on small records (with a -v assignment
// and a blank before a parameter list), and calls inside operands that
// delete, split into or grow the array an operand reads, close the stream
// a print writes, or change OFS, ORS and OFMT while a print runs (asort's
// comparison function among them), run by tewl and by tewl-small:
// both must give the same output, diagnostics and status, and neither may
// report a sanitizer error or a leak; the record's fields and those split()
// finds must agree, and so must comparisons decided inline and generally.
// The input bytes steer the generator; a difference or a sanitizer report
// aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/harness/program_case.h"

namespace {

// The generator's choices, read from the input bytes (0 once they run out).
struct choices {
    const uint8_t *at, *end;
    bool in_function = false;   // no calls there: a function calling itself never ends
    unsigned pick(unsigned n) { return at < end ? *at++ % n : 0; }
};

const char *const words[] = {"16116", "ken", "him", "abc", "d", "", "longlonglonglonglong", "a b c"};
const char *const patterns[] = {"/a/", "/[0-9]+/", "/^/", "/$/", "/k*/", "\"n\"", "/l+/"};
const char *const replacements[] = {"\"x\"", "\"&&\"", "\"\"", "\"longlonglonglonglong\"", "\"[&]\""};

std::string expression(choices &c, int depth);

std::string field(choices &c) { return "$" + std::to_string(c.pick(6)); }

std::string lvalue(choices &c) {
    switch (c.pick(4)) {
    case 0: return "x";
    case 1: return "a[" + std::to_string(c.pick(3)) + "]";
    default: return field(c);
    }
}

std::string quoted(const char *word) { return std::string("\"") + word + "\""; }

std::string substitution(choices &c) {
    return std::string(c.pick(2) ? "gsub(" : "sub(") + patterns[c.pick(7)] + ", " + replacements[c.pick(5)] +
           (c.pick(3) ? ", " + lvalue(c) : std::string()) + ")";
}

std::string expression(choices &c, int depth) {
    unsigned kinds = depth > 3 ? 4 : 20;
    unsigned kind = c.pick(kinds);
    if (c.in_function && (kind == 7 || kind == 8))
        kind = 0;
    switch (kind) {
    case 0: return field(c);
    case 1: return quoted(words[c.pick(8)]);
    case 2: return "x";
    case 3: return "$0";
    case 4: return "(" + field(c) + " = " + expression(c, depth + 1) + ")";
    case 5: return "($0 = " + expression(c, depth + 1) + ")";
    case 6: return expression(c, depth + 1) + " " + expression(c, depth + 1);
    case 7: return "f(" + expression(c, depth + 1) + ")";
    case 8: return "g()";
    case 9: return "index(" + expression(c, depth + 1) + ", " + expression(c, depth + 1) + ")";
    case 10: return "substr(" + expression(c, depth + 1) + ", " + std::to_string(c.pick(4)) + ", 3)";
    case 11: return "(" + expression(c, depth + 1) + " == " + expression(c, depth + 1) + ")";
    case 12: return "(" + expression(c, depth + 1) + " ~ " + expression(c, depth + 1) + ")";
    case 13: return "(" + expression(c, depth + 1) + " ? " + expression(c, depth + 1) + " : " +
                    expression(c, depth + 1) + ")";
    case 14: return substitution(c);
    case 15: return "(getline" + std::string(c.pick(2) ? " x" : "") + ")";
    case 16: return "split(" + expression(c, depth + 1) + ", arr)";
    case 17: return "a[" + std::to_string(c.pick(3)) + "]";
    case 18: return "(" + std::to_string(c.pick(3)) + " in a)";
    default: return "length(" + expression(c, depth + 1) + ")";
    }
}

// The record's text split two ways, by the record splitter (after $0 = $0:
// fields assigned past the end leave empty ones that a new split drops)
// and by split(): a difference prints FIELDS_DIFFER, which the target reports.
const char split_check[] = "$0 = $0; if (split($0, arr) != NF) print \"FIELDS_DIFFER\"; "
                           "else for (k = 1; k <= NF; k++) if (arr[k] \"\" != $k \"\") print \"FIELDS_DIFFER\"";

// length(...) and integer variables compared as conditions (decided
// inline), as values and through arithmetic, and a loop counted up to a
// length: any disagreement prints COMPARE_DIFFER, which the target reports.
const char compare_check[] = "t = substr($0, 1, 12); n = length(t) \"\"; c = 0; for (i = 0; i < length(t); i++) c++; "
                             "if ((length(t) == n) + (length(t) < n + 1) + (n + 0 <= length(t)) + "
                             "(length(t) * 1 == n) + (c == length(t)) + (i >= c) + !(c < i) != 7) "
                             "print \"COMPARE_DIFFER\"";

// length(...) against integer constants as conditions (their shape is
// decided on the first record, the later records take it) beside the same
// lengths held in variables: a disagreement prints COMPARE_DIFFER.
const char constant_check[] = "k = length($0); j = length($1); "
                              "if (!(length($0) > 5) != !(k > 5) || !(length($0) == 0) != !(k == 0) || "
                              "!(length($1) <= 2) != !(j <= 2) || !(length($0) != 3) != !(k != 3) || "
                              "!(length($2) < 1) != !(length($2 \"\") < 1)) print \"COMPARE_DIFFER\"";

// What a call can do to the values and streams the operator that called it
// holds: delete or refill the array, close the file a print writes, change
// the separators and the number format.
std::string disturbance(choices &c) {
    switch (c.pick(8)) {
    case 0: return "delete a";
    case 1: return "delete a[" + std::to_string(c.pick(3)) + "]";
    case 2: return "split(" + quoted(words[c.pick(8)]) + ", a)";
    case 3: return "close(\"o.tmp\")";
    case 4: return "OFS = " + quoted(words[c.pick(8)]);
    case 5: return "ORS = " + std::string(c.pick(2) ? "\"\\n\"" : "5");
    case 6: return "OFMT = \"%." + std::to_string(c.pick(4)) + "g\"";
    default: return "a[" + std::to_string(c.pick(3) + 10) + "] = " + quoted(words[c.pick(8)]);
    }
}

std::string statement(choices &c) {
    switch (c.pick(17)) {
    case 11:
    case 12: return disturbance(c);
    case 13: return "print " + expression(c, 0) + ", " + expression(c, 0) + " > \"o.tmp\"";
    case 14: return "printf \"%s|%s\\n\", " + expression(c, 0) + ", " + expression(c, 0) + " > \"o.tmp\"";
    case 15: return "asort(a, \"cmp\")";
    case 8: return split_check;
    case 9: return compare_check;
    case 10: return constant_check;
    case 0: return "print " + expression(c, 0) + ", " + expression(c, 0);
    case 1: return lvalue(c) + " = " + expression(c, 0);
    case 2: return "$0 = " + expression(c, 0);
    case 3: return substitution(c);
    case 4: return "getline";
    case 5: return "printf \"%s|%s\\n\", " + expression(c, 0) + ", " + expression(c, 0);
    case 6: return "if (" + expression(c, 0) + ") print " + expression(c, 0);
    case 7: return "print NF, $0";
    default: return "print " + expression(c, 0);
    }
}

// Cuts every text a statement can grow (gsub and concatenation multiply
// lengths), so that no generated program grows its texts without bound.
const char trim[] = "if (length($0) > 60) $0 = substr($0, 1, 60); if (length(x) > 60) x = substr(x, 1, 60); "
                    "for (k in a) if (length(a[k]) > 60) a[k] = substr(a[k], 1, 60); ";

std::string statements(choices &c, unsigned most) {
    std::string text;
    for (unsigned n = 1 + c.pick(most); n > 0; --n)
        text += trim + statement(c) + "; ";
    return text;
}

struct generated {
    std::string assignment, program, input;   // assignment: the -v operand
};

generated generate(choices &c) {
    generated g;
    g.assignment = std::string("x=") + words[c.pick(8)];
    c.in_function = true;
    g.program = "function f (s) { " + statements(c, 2) + "return s " + expression(c, 2) + " } ";
    g.program += "function g() { " + statements(c, 2) + "return " + expression(c, 2) + " } ";
    g.program += "function cmp(arr, i, j) { " + disturbance(c) + "; return arr[i] > arr[j] } ";
    c.in_function = false;
    // The file the prints write is read back at the end, so that its text
    // is compared too.
    g.program += "{ " + statements(c, 5) + "} END { print NR \":\" $0 \":\" x; close(\"o.tmp\"); "
                 "while ((getline line < \"o.tmp\") > 0) print \"o.tmp:\" line }";
    const char *const blanks[] = {" ", "\t", "  ", " \t "};
    for (unsigned n = 1 + c.pick(3); n > 0; --n) {
        for (unsigned w = c.pick(4); w > 0; --w)
            g.input += std::string(words[c.pick(8)]) + blanks[c.pick(4)];
        g.input += std::string(words[c.pick(8)]) + "\n";
    }
    return g;
}

harness::RunResult run(const char *program, const generated &g) {
    harness::ProgramCase p;
    p.program = program;
    p.args = {"-v", g.assignment, g.program};
    p.stdin_text = g.input;
    harness::RunResult result = harness::run_case(p);
    harness::remove_directory(result.directory);
    return result;
}

bool sanitizer_report(const harness::RunResult &r) {
    return r.stderr_text.find("Sanitizer") != std::string::npos ||
           r.stderr_text.find("runtime error:") != std::string::npos;
}

// A limit that only the small profile reaches is a difference by design.
bool limit_reached(const harness::RunResult &r) { return r.stderr_text.find("LIMIT") != std::string::npos; }

[[noreturn]] void report(const char *what, const generated &g, const harness::RunResult &standard,
                         const harness::RunResult &small) {
    std::fprintf(stderr, "%s\n-v %s\nprogram: %s\ninput:\n%s\n--- tewl (status %d):\n%s%s\n--- tewl-small (status %d):\n%s%s\n",
                 what, g.assignment.c_str(), g.program.c_str(), g.input.c_str(), standard.status, standard.stdout_text.c_str(),
                 standard.stderr_text.c_str(), small.status, small.stdout_text.c_str(), small.stderr_text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    choices c{data, data + size};
    generated g = generate(c);
    harness::RunResult standard = run("tewl", g);
    harness::RunResult small = run("tewl-small", g);
    if (sanitizer_report(standard) || sanitizer_report(small) || standard.timed_out || small.timed_out)
        report("a sanitizer report or a hang", g, standard, small);
    if (standard.stdout_text.find("FIELDS_DIFFER") != std::string::npos ||
        small.stdout_text.find("FIELDS_DIFFER") != std::string::npos)
        report("the record splitter and split() differ", g, standard, small);
    if (standard.stdout_text.find("COMPARE_DIFFER") != std::string::npos ||
        small.stdout_text.find("COMPARE_DIFFER") != std::string::npos)
        report("comparisons of lengths and integers differ", g, standard, small);
    if (limit_reached(standard) || limit_reached(small))
        return 0;
    if (standard.stdout_text != small.stdout_text || standard.stderr_text != small.stderr_text ||
        standard.status != small.status)
        report("the profiles differ", g, standard, small);
    return 0;
}
