// test (and [) run as a program: the grammar, every operator, the error
// messages and the exit statuses.
#include "tests/harness/program_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// run_test adds the "test: " and the newline to the parser's message, and does so in the [ form
// too.
const std::string kSyntax = "test: expression syntax error\n";

harness::ProgramCase t(std::string name, std::vector<std::string> args, int status, std::string errors = "") {
    harness::ProgramCase c;
    c.name = std::move(name);
    c.program = "test";
    c.args = std::move(args);
    c.expected_status = status;
    c.expected_stderr = std::move(errors);
    return c;
}

// A case run as [ : argument 0 is "[".
harness::ProgramCase bracket(std::string name, std::vector<std::string> args, int status, std::string errors = "") {
    // The closing "]" is not added here, so that a case can leave it out or misplace it.
    harness::ProgramCase c = t(std::move(name), std::move(args), status, std::move(errors));
    // Only argument 0 changes; the program run is still "test", because the name it is called by
    // selects the form.
    c.argv0 = "[";
    return c;
}

// A case with a directory "dir", a plain file "file", an empty file
// "empty" and a read-only file "readonly" in its scratch directory.
harness::ProgramCase with_files(harness::ProgramCase c) {
    // The contents and modes serve particular operators: "empty" has size 0 for -s, and 0444 lacks
    // the 0200 bit that -w looks for.
    c.files = {{.path = "dir", .content = "", .mode = 0755, .is_directory = true},
               {.path = "file", .content = "text\n", .mode = 0644, .is_directory = false},
               {.path = "empty", .content = "", .mode = 0644, .is_directory = false},
               {.path = "readonly", .content = "x", .mode = 0444, .is_directory = false}};
    return c;
}

TEST(Test, OperandsAndGrammar) {
    // In ! = ! the first "!" is taken as negation, and "=" cannot start a simple test. In a -o ""
    // -a "" the true "a" makes conjunction(false) pass over "" -a "" as one unit, so the result
    // stays true; with the group, true -a "" is false. x -o -f fails although "x" has decided it,
    // since the skipped side is still parsed. In -z -o the "-o" is read as plain text.
    const harness::ProgramCase cases[] = {
        t("no arguments", {}, 1),
        t("single operand", {"abc"}, 0),
        t("single empty operand", {""}, 1),
        t("single dash is an operand", {"-"}, 0),
        t("long dashed text is an operand", {"-abc"}, 0),
        t("lone -n", {"-n"}, 2, kSyntax),
        t("lone -f", {"-f"}, 2, kSyntax),
        t("two operands", {"a", "b"}, 2, kSyntax),
        t("-n operand", {"-n", "x"}, 0),
        t("-n empty", {"-n", ""}, 1),
        t("-z empty", {"-z", ""}, 0),
        t("-z operand", {"-z", "x"}, 1),
        t("unary operand taken as it stands", {"-z", "-o"}, 1),
        t("right operand taken as it stands", {"a", "=", "-a"}, 1),
        t("string equal", {"abc", "=", "abc"}, 0),
        t("string equal is case-sensitive", {"abc", "=", "ABC"}, 1),
        t("string differ", {"abc", "!=", "abd"}, 0),
        t("-ef compares names", {"x/../y", "-ef", "y"}, 1),
        t("-ef same names", {"y", "-ef", "y"}, 0),
        t("binary operator first", {"=", "a"}, 2, kSyntax),
        t("binary operator without right operand", {"a", "="}, 2, kSyntax),
        t("negated group", {"!", "(", "a", "=", "a", ")"}, 1),
        t("double negation", {"!", "!", "a"}, 0),
        t("or", {"a", "=", "b", "-o", "x"}, 0),
        t("or of falses", {"a", "=", "b", "-o", ""}, 1),
        t("and", {"a", "-a", "b"}, 0),
        t("and with false", {"a", "-a", ""}, 1),
        t("and binds tighter than or", {"a", "-o", "", "-a", ""}, 0),
        t("group changes binding", {"(", "a", "-o", "", ")", "-a", ""}, 1),
        t("missing ) after decided result", {"a", "=", "a", "-a", "(", "b"}, 2, "test: missing closing )\n"),
        t("syntax error in skipped operand", {"x", "-o", "-f"}, 2, kSyntax),
        t("syntax error in skipped and", {"", "-a", "("}, 2, kSyntax),
        t("tokens left after expression", {"a", "=", "a", "b"}, 2, kSyntax),
        t("stray )", {")"}, 2, kSyntax),
        t("trailing -a", {"a", "-a"}, 2, kSyntax),
        t("lone !", {"!"}, 2, kSyntax),
        t("! is taken as negation before =", {"!", "=", "!"}, 2, kSyntax),
        t("( as left operand", {"(", "=", "("}, 2, kSyntax),
    };
    harness::expect_cases(cases);
}

// `depth` copies of `open`, the operand a, and `depth` copies of `close`.
std::vector<std::string> nested(int depth, const std::string &open, const std::string &close) {
    std::vector<std::string> args(depth, open);
    args.push_back("a");
    // An empty close adds nothing, for "!" and for groups left open; otherwise that many empty
    // arguments would follow.
    args.insert(args.end(), close.empty() ? 0 : depth, close);
    return args;
}

// ! ( ! ( ... a ... ) ): `depth` negated groups.
std::vector<std::string> negated_groups(int depth) {
    std::vector<std::string> args;
    // Two arguments open each level and one closes it: depth 2 gives ! ( ! ( a ) ).
    for (int i = 0; i < depth; i++) args.insert(args.end(), {"!", "("});
    args.push_back("a");
    args.insert(args.end(), depth, ")");
    return args;
}

TEST(Test, Nesting) {
    const std::string too_deep = "test: expression nested too deeply\n";
    // The limit is tested before the depth is raised: the 1000th "(" finds 999 and passes, the
    // next finds 1000 and fails. The 60000 open groups fail at that same point, before the missing
    // ) could be noticed. The counts 60001 and 999 are odd, so the true "a" comes out false.
    const harness::ProgramCase cases[] = {
        t("groups 1000 deep", nested(1000, "(", ")"), 0),
        t("groups 1001 deep", nested(1001, "(", ")"), 2, too_deep),
        t("groups 60000 deep, never closed", nested(60000, "(", ""), 2, too_deep),
        t("60001 negations", nested(60001, "!", ""), 1),
        t("negated groups 999 deep", negated_groups(999), 1),
    };
    harness::expect_cases(cases);
}

TEST(Test, Numbers) {
    // "0x1F" is 1 * 16 + 15 = 31. "018" stops at the 8, which is not octal, and leaves 1.
    // "4294967297" is 2^32 + 1 and wraps to 1, and "2147483648" becomes the lowest signed number,
    // so it is less than 0. "+5" does not start with a digit and gives 0.
    const harness::ProgramCase cases[] = {
        t("text is zero", {"abc", "-eq", "0"}, 0),
        t("hexadecimal", {"0x1F", "-eq", "31"}, 0),
        t("upper-case hexadecimal prefix", {"0XfF", "-eq", "255"}, 0),
        t("octal", {"017", "-eq", "15"}, 0),
        t("octal stops at 8", {"018", "-eq", "1"}, 0),
        t("negative less", {"-5", "-lt", "3"}, 0),
        t("negative hexadecimal", {"-0x10", "-eq", "-16"}, 0),
        t("leading blanks", {" \t42", "-eq", "42"}, 0),
        t("plus sign is no number", {"+5", "-eq", "0"}, 0),
        t("digits up to the first other", {"12abc", "-eq", "12"}, 0),
        t("wraps at 32 bits", {"4294967297", "-eq", "1"}, 0),
        t("signed comparison", {"2147483648", "-lt", "0"}, 0),
        t("-ne", {"1", "-ne", "2"}, 0),
        t("-gt", {"3", "-gt", "2"}, 0),
        t("-gt equal", {"2", "-gt", "2"}, 1),
        t("-ge", {"2", "-ge", "2"}, 0),
        t("-le", {"3", "-le", "2"}, 1),
    };
    harness::expect_cases(cases);
}

TEST(Test, Files) {
    // A missing file has time 0: file -nt missing holds because 0 is less than the time of "file",
    // while two missing files compare 0 with 0 and are neither newer nor older. -x is expected to
    // hold for "file" although it is set up with 0644, so that case rests on what rt::stat
    // reports. In the last case "!" covers only -s empty, which is false, so true -a true gives
    // status 0.
    const harness::ProgramCase cases[] = {
        with_files(t("-d directory", {"-d", "dir"}, 0)),
        with_files(t("-f file", {"-f", "file"}, 0)),
        with_files(t("-f directory", {"-f", "dir"}, 1)),
        with_files(t("-d file", {"-d", "file"}, 1)),
        with_files(t("-f missing", {"-f", "missing"}, 1)),
        with_files(t("-f absolute path", {"-f", "{DIR}/file"}, 0)),
        with_files(t("-s file", {"-s", "file"}, 0)),
        with_files(t("-s empty", {"-s", "empty"}, 1)),
        with_files(t("-r file", {"-r", "file"}, 0)),
        with_files(t("-x plain file", {"-x", "file"}, 0)),
        with_files(t("-w file", {"-w", "file"}, 0)),
        with_files(t("-w read-only file", {"-w", "readonly"}, 1)),
        with_files(t("-r missing", {"-r", "missing"}, 1)),
        with_files(t("-c file", {"-c", "file"}, 1)),
        with_files(t("-b file", {"-b", "file"}, 1)),
        with_files(t("-p file", {"-p", "file"}, 1)),
        with_files(t("-L file", {"-L", "file"}, 1)),
        with_files(t("-u plain file", {"-u", "file"}, 1)),
        with_files(t("-g plain file", {"-g", "file"}, 1)),
        with_files(t("-nt missing second", {"file", "-nt", "missing"}, 0)),
        with_files(t("-ot missing second", {"file", "-ot", "missing"}, 1)),
        with_files(t("-ot missing first", {"missing", "-ot", "file"}, 0)),
        with_files(t("-nt both missing", {"missing", "-nt", "other"}, 1)),
        with_files(t("-ot both missing", {"missing", "-ot", "other"}, 1)),
        with_files(t("file tests combine", {"-d", "dir", "-a", "!", "-s", "empty"}, 0)),
    };
    harness::expect_cases(cases);
}

// The harness gives the program pipes, never a terminal.
TEST(Test, Terminal) {
    // -t takes the next argument only when it is classified as an operand. "-1" is in no row of
    // the table, so it is a descriptor; "-a" and "-o" are operators, so descriptor 1 is tested and
    // the result is false -a x or false -o x. In -t = x the "=" is no descriptor either, and it is
    // left for expect_end to reject.
    const harness::ProgramCase cases[] = {
        t("-t alone tests descriptor 1", {"-t"}, 1),
        t("-t 0", {"-t", "0"}, 1),
        t("-t with unused descriptor", {"-t", "99"}, 1),
        t("-t with negative descriptor", {"-t", "-1"}, 1),
        t("-t before -a takes descriptor 1", {"-t", "-a", "x"}, 1),
        t("-t before -o takes descriptor 1", {"-t", "-o", "x"}, 0),
        t("-t then binary operator", {"-t", "=", "x"}, 2, kSyntax),
    };
    harness::expect_cases(cases);
}

TEST(Test, Bracket) {
    harness::ProgramCase link = bracket("run through the [ link", {"a", "]"}, 0);
    link.program = "[";
    harness::ProgramCase full_path = bracket("[ called by its path", {"a", "=", "a", "]"}, 0);
    // base_name cuts the directories off, so this still counts as [.
    full_path.argv0 = "{BIN}/[";
    harness::ProgramCase full_path_unbalanced = bracket("[ called by its path without ]", {"a", "=", "a"}, 2,
                                                        "test: unbalanced []\n");
    full_path_unbalanced.argv0 = "{BIN}/[";
    harness::ProgramCase ends_in_bracket = t("argument 0 that only ends in [", {"a", "]"}, 2, kSyntax);
    // The base name is "x[" and not "[", so this is the plain form and "]" is one operand too
    // many.
    ends_in_bracket.argv0 = "{BIN}/x[";
    // "]" alone leaves no expression, which is false without an error, while no arguments at all
    // is an error because the ] is missing.
    const harness::ProgramCase cases[] = {
        bracket("operand and ]", {"a", "]"}, 0),
        bracket("empty operand and ]", {"", "]"}, 1),
        bracket("only ]", {"]"}, 1),
        bracket("no ]", {"a"}, 2, "test: unbalanced []\n"),
        bracket("nothing at all", {}, 2, "test: unbalanced []\n"),
        bracket("] not last", {"]", "a"}, 2, "test: unbalanced []\n"),
        bracket("expression", {"1", "-lt", "2", "]"}, 0),
        bracket("syntax error inside", {"a", "b", "]"}, 2, kSyntax),
        t("] is an ordinary operand for test", {"a", "]"}, 2, kSyntax),
        full_path,
        full_path_unbalanced,
        ends_in_bracket,
        link,
    };
    harness::expect_cases(cases);
}

} // namespace
