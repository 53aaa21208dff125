// Syntax and lexical diagnostics of the built programs, in both limit
// profiles: the location forms, the context display and status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/program_case.h"

namespace {

// Each rejected program is a table row holding the arguments, any script files and the standard
// error text expected from them. The first test turns the rows into harness cases once per built
// program, adds a pair of cases on either side of the parser stack limit, and hands the whole list
// over in one call. The second test runs the overflowing program by itself, because only the start
// of its message is compared.
struct diagnostic_case {
    const char *name;
    std::vector<std::string> args;
    const char *expected_stderr;
    // Rows that pass the program text as an argument leave this out and get no files.
    std::vector<harness::FileSpec> files = {};
};

const diagnostic_case cases[] = {
    {"first line of a command-line program has no location", {"BEGIN { x = 1 + }"},
     "tewl: syntax error  Context is:\n>>>\tBEGIN { x = 1 + }\t<<<\n"},
    {"second line of a command-line program is line 1", {"BEGIN {\nx = ) }"},
     "tewl: file \"[command line]\": line 1: unbalanced ()  Context is:\n>>>\tBEGIN {\n>>>\tx = )\t<<<\n"},
    {"program file lines count from 1", {"-f", "a.tw"},
     "tewl: file \"a.tw\": line 2: syntax error  Context is:\n>>>\tBEGIN {\n>>>\t  print 1 +;\t<<<\n",
     {{"a.tw", "BEGIN {\n  print 1 +;\n}\n"}}},
    {"an error at a newline shows the line after it", {"-f", "a.tw"},
     "tewl: file \"a.tw\": line 3: syntax error  Context is:\n>>>\tBEGIN {\n>>>\t  print 1 +\n>>>\t\t<<<\n",
     {{"a.tw", "BEGIN {\n  print 1 +\n}\n"}}},
    {"second program file has its own name and lines", {"-f", "a.tw", "-f", "b.tw"},
     "tewl: file \"b.tw\": line 1: function \"f\" redefined  Context is:\n>>>\tfunction f(x) { }\n>>>\tfunction f\t<<<\n",
     {{"a.tw", "function f(x) { }\n"}, {"b.tw", "function f(y) { }\n"}}},
    {"unopenable program file", {"-f", "missing.tw"}, "tewl: cannot open script file \"missing.tw\"\n"},
    {"program files are text: CR LF ends a line", {"-f", "crlf.tw"},
     "tewl: file \"crlf.tw\": line 2: syntax error  Context is:\n>>>\tBEGIN {\n>>>\t x = 1 +;\t<<<\n",
     {{"crlf.tw", "BEGIN {\r\n x = 1 +;\r\n}\r\n"}}},
    {"control characters and high bytes in the context", {"BEGIN { x = \"\x01\xe9\" \x0c }"},
     "tewl: invalid character \"^L\" (hex 0c)  Context is:\n>>>\tBEGIN { x = \"^A\\351\" ^L\t<<<\n"},
    // A name read as a variable cannot become a function: f (2) before
    // f's definition is the variable f and (2); once f is defined, the
    // blank no longer matters and f (2) is a call.
    {"a blank between a function's name and ( before its definition", {"BEGIN{print f (2)} function f(x){return x*2}"},
     "tewl: function \"f\" cannot be used as a variable  Context is:\n>>>\tBEGIN{print f (2)} function f\t<<<\n"},
    {"an array named like a later function", {"BEGIN { f[1] = 1 }\nfunction f() { }"},
     "tewl: file \"[command line]\": line 1: function \"f\" cannot be used as a variable  Context is:\n"
     ">>>\tBEGIN { f[1] = 1 }\n>>>\tfunction f\t<<<\n"},
    {"reserved function name", {"function length(x) { }"},
     "tewl: inappropriate use of reserved function name  Context is:\n>>>\tfunction length\t<<<\n"},
    {"regular expression that does not compile", {"/a[/"},
     "tewl: syntax error \"[ ] inbalance or syntax error\" in /a[/\n  Context is:\n>>>\t/a[/\t<<<\n"},
    {"newline in a string", {"BEGIN { x = \"ab\n\" }"},
     "tewl: file \"[command line]\": line 1: Newline in string  Context is:\n>>>\tBEGIN { x = \"ab\n>>>\t\t<<<\n"},
    {"else needs a ';' before it", {"{ if (x) y = 1 else y = 2 }"},
     "tewl: syntax error  Context is:\n>>>\t{ if (x) y = 1 else\t<<<\n"},
};

// Each line is a pattern without an action, which prints the matching record. The item list is
// right-recursive, so finished items stay on the parser stack until the text ends, and count
// controls its depth.
std::string items(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "NR == " + std::to_string(i) + "\n";
    return text;
}

TEST(TewlDiagnostics, BothProfiles) {
    std::vector<harness::ProgramCase> table;
    for (const char *program : {"tewl", "tewl-small"}) {
        for (const diagnostic_case &c : cases) {
            harness::ProgramCase run;
            run.name = std::string(program) + ": " + c.name;
            run.program = program;
            run.args = c.args;
            run.files = c.files;
            run.expected_stderr = c.expected_stderr;
            run.expected_status = 1;
            table.push_back(run);
        }
        harness::ProgramCase many;
        many.name = std::string(program) + ": 149 items parse";
        many.program = program;
        many.args = {"-f", "many.tw"};
        many.files = {{"many.tw", items(149)}};
        // One record makes NR == 1 the only pattern that matches among 0 to 148, so x is printed
        // once.
        many.stdin_text = "x\n";
        many.expected_stdout = "x\n";
        table.push_back(many);
        harness::ProgramCase too_many = many;
        too_many.name = std::string(program) + ": 150 items overflow the parser stack";
        too_many.files = {{"many.tw", items(150)}};
        // Parsing fails before any item can run, so the input line copied from the passing case is
        // not printed.
        too_many.expected_stdout = "";
        too_many.expected_stderr = std::nullopt;
        too_many.expected_status = 1;
        table.push_back(too_many);
    }
    harness::expect_cases(table);
}

TEST(TewlDiagnostics, StackOverflowMessage) {
    harness::ProgramCase c;
    c.program = "tewl";
    c.args = {"-f", "many.tw"};
    c.files = {{"many.tw", items(150)}};
    harness::RunResult result = harness::run_case(c);
    harness::remove_directory(result.directory);
    EXPECT_EQ(result.status, 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the context text stays unchecked. After 149 newlines the count is 150, so the overflow
    // comes before the last item's newline is counted.
    EXPECT_EQ(result.stderr_text.rfind("tewl: file \"many.tw\": line 150: yacc stack overflow  Context is:\n", 0), 0u)
        << result.stderr_text;
}

} // namespace
