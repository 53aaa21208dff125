// The command line and the program driver: options and their errors,
// program files, operands (files, var=value, -), FILENAME/FNR, ARGV and
// ARGC, ENVIRON, and the exit statuses.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

// Expected whole in two situations: by itself when no program is given, and after the message
// about an unknown option. A missing script file or variable assignment is reported without it.
const std::string usage = "Usage: tewl [-f programfile] [-Fc] [program] [var=value ...] [file ...]\n";

TEST(TewlDriver, Options) {
    // The rows give name, program, expected output, standard input, operands, expected
    // diagnostics, exit status and files, then a field left empty here, and the options last. In
    // the row with a bare "-F" the option takes nothing from the next argument, so "{ print }" is
    // the program and "file", in the program's place, becomes the operand. "-fq" is read letter by
    // letter and fails at q, and "-ff" takes two file names. "-v y=a=b" splits at the first '=',
    // leaving a=b as the value.
    const Case cases[] = {
        {"unknown option", "prog", "", "", {}, "Unknown option \"-x\"\n" + usage, 1, {}, {}, {"-x"}},
        {"unknown letter after f", "", "", "", {"a.tw"}, "Unknown option \"-q\"\n" + usage, 1, {}, {}, {"-fq"}},
        {"missing script file", "", "", "", {}, "Missing script file\n", 1, {}, {}, {"-f"}},
        {"no program", "", "", "", {}, usage, 1},
        {"-F takes the rest of its argument", "{ print $1 }", "a\n", "a:b\n", {}, "", 0, {}, {}, {"-F:"}},
        {"-F with a space after it", "file", "a b\n", "", {}, "", 0, {{"file", "a b\n"}}, {}, {"-F", "{ print }"}},
        {"-- ends the options", "BEGIN { print ARGV[1] }", "-x\n", "", {"-x"}, "", 0, {}, {}, {"--"}},
        {"two program files", "", "2\n", "", {}, "", 0, {{"a.tw", "BEGIN { x = 1 }\n"}, {"b.tw", "BEGIN { print x + 1 }\n"}},
         {}, {"-f", "a.tw", "-f", "b.tw"}},
        {"-ff names two files", "", "ab\n", "", {}, "", 0, {{"a.tw", "BEGIN { printf \"a\" }\n"}, {"b.tw", "BEGIN { print \"b\" }\n"}},
         {}, {"-ff", "a.tw", "b.tw"}},
        {"unopenable program file", "", "", "", {}, "tewl: cannot open script file \"none.tw\"\n", 1, {}, {},
         {"-f", "none.tw"}},
        // -v var=value: an operand assignment made before BEGIN.
        {"-v before BEGIN", "BEGIN { print x, x + 1 }", "1 2\n", "", {}, "", 0, {}, {}, {"-v", "x=1"}},
        {"-v repeated and attached", "BEGIN { print x, y }", "b 2\n", "", {}, "", 0, {}, {}, {"-vx=a", "-v", "y=2", "-v", "x=b"}},
        {"-v FS splits the first record", "{ print $2 }", "b\n", "a:b\n", {}, "", 0, {}, {}, {"-v", "FS=:"}},
        {"-v value classified like input", "BEGIN { print (x == 3.0), (x < 10), y }", "1 1 a=b\n", "", {}, "", 0, {}, {},
         {"-v", "x=3", "-v", "y=a=b"}},
        {"-v with program files", "", "1\n", "", {}, "", 0, {{"a.tw", "BEGIN { print x }\n"}}, {}, {"-v", "x=1", "-f", "a.tw"}},
        {"-v without its argument", "", "", "", {}, "Missing variable assignment\n", 1, {}, {}, {"-v"}},
        {"-v without '='", "BEGIN { }", "", "", {}, "Invalid variable assignment \"x\"\n", 1, {}, {}, {"-v", "x"}},
        {"-v naming a function", "function x() { } BEGIN { }", "", "", {},
         "tewl: line 0 (NR=0): function \"x\" cannot be used as a variable\n", 1, {}, {}, {"-v", "x=1"}},
        {"line numbers per program file", "", "", "", {}, "tewl: line 3 (BEGIN): division (/ or %) by zero\n", 1,
         {{"a.tw", "BEGIN {\nx = 1\n}\n"}, {"b.tw", "BEGIN {\nprint 1 / 0\n}\n"}}, {}, {"-f", "a.tw", "-f", "b.tw"}},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlDriver, Operands) {
    // Shared by the rows that read real files. "missing" is deliberately not among them, so a row
    // naming it shows either that it is not opened or how the failure is reported.
    const std::vector<harness::FileSpec> files = {{"one", "1\n2\n"}, {"two", "3\n"}};
    // Operands are handled when their turn comes: with one, v=z, two, the variable is empty for
    // the lines of one and z for those of two. ARGC includes ARGV[0], so lowering it to 2 leaves
    // one operand. With ARGC at 70000 the last operand is ARGV[69999], and a 16-bit index would
    // return to 0 at 65536. The unset elements before it are skipped like empty operands. A file
    // that cannot be opened does not stop the run: the next one is read and the status becomes 1,
    // unless an exit in END sets another.
    const Case cases[] = {
        {"BEGIN only opens nothing", "BEGIN { print 1 }", "1\n", "", {"missing"}},
        {"assignment before standard input", "{ print x, $0 }", "1 in\n", "in\n", {"x=1", "-"}},
        {"assignment at the end is seen by END", "END { print x }", "1\n", "", {"x=1"}},
        {"assignments never precede BEGIN", "BEGIN { print x \"|\" }", "|\n", "", {"x=1"}},
        {"FILENAME and FNR per file", "{ print FILENAME, FNR, NR }", "one 1 1\none 2 2\ntwo 1 3\n", "", {"one", "two"},
         "", 0, files},
        {"FILENAME is - for standard input and empty in BEGIN", "BEGIN { printf \"[%s]\", FILENAME } { print FILENAME }",
         "[]-\n", "x\n"},
        {"assignment between files", "{ print v, $0 }", " 1\n 2\nz 3\n", "", {"one", "v=z", "two"}, "", 0, files},
        {"odd variable names", "END { print SYMTAB[\"a.b\"] }", "1\n", "", {"a.b=1"}},
        {"empty operand is skipped", "{ print }", "3\n", "", {"", "two"}, "", 0, files},
        {"an operand cannot assign to a function", "END { print 1 }", "", "", {"length=3"},
         "tewl: line 0 (NR=0): function \"length\" cannot be used as a variable\n", 1},
        {"negative ARGC reads standard input", "BEGIN { ARGC = -1 } { print }", "in\n", "in\n", {"missing"}},
        {"ARGC beyond 65535 never wraps to ARGV[0]", "BEGIN { ARGC = 70000; ARGV[69999] = \"two\" } { print }", "3\n",
         "", {}, "", 0, files},
        {"a long assignment operand is taken whole", "END { print length(x) }", "5000\n", "",
         {"x=" + std::string(5000, 'a')}},
        {"missing file then a readable one", "{ print }", "3\n", "", {"missing", "two"},
         "tewl: cannot open input file \"missing\"\n", 1, files},
        {"exit overrides the failure status", "{ print } END { exit 0 }", "3\n", "", {"missing", "two"},
         "tewl: cannot open input file \"missing\"\n", 0, files},
        {"ARGV changed in BEGIN", "BEGIN { ARGV[1] = \"two\" } { print }", "3\n", "", {"one"}, "", 0, files},
        {"ARGC lowered in BEGIN", "BEGIN { ARGC = 2 } { print }", "1\n2\n", "", {"one", "two"}, "", 0, files},
        {"ARGV and ARGC", "BEGIN { print ARGC, ARGV[1], ARGV[2] + 1 }", "3 x 6\n", "", {"x", "5"}},
        {"operand values are classified like input", "END { print (v == 10.0) }", "1\n", "", {"v=10"}},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlDriver, Environment) {
    harness::ProgramCase named;
    named.name = "ENVIRON when named";
    named.program = "tewl";
    named.args = {"BEGIN { print ENVIRON[\"TEWL_TEST\"] }"};
    // The value contains an '=' itself, so this also checks that name and value are split at the
    // first one.
    named.env = {"TEWL_TEST=v=1"};
    named.expected_stdout = "v=1\n";
    harness::expect_case(named);

    // The copy keeps the environment, so TEWL_TEST is still set and would be counted if ENVIRON
    // had been filled.
    harness::ProgramCase symtab = named;
    symtab.name = "ENVIRON empty when not named";
    // ENVIRON occurs here just inside a regular expression, which is not a use of the name. The
    // loop counts the SYMTAB keys that begin with "ENVIRON[", and 0 means that no elements were
    // created.
    symtab.args = {"BEGIN { n = 0; for (k in SYMTAB) if (k ~ /^ENVIRON\\[/) n++; print n }"};
    symtab.expected_stdout = "0\n";
    harness::expect_case(symtab);
}

} // namespace
