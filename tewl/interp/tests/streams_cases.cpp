// Output and input streams: print with OFS/ORS/OFMT, the printf engine,
// redirections to files and commands, the stream table, getline in all its
// forms and close.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

// Numbers assigned to OFS and ORS are used as text, so fields a and b with OFS 0 and ORS 1 come
// out as a0b1 with no newline. A field that looks numeric keeps its spelling when printed, while
// $1 + 0 turns 0.10 into the number 0.1.
TEST(TewlStreams, Print) {
    // Rows are filled by position: name, program, expected output, then standard input. Fields
    // left off the end keep their defaults, so a short row also expects an empty standard error
    // and status 0. The last row closes "out" before reading it back; its parentheses hold a print
    // list, so the > after them redirects and does not compare.
    const Case cases[] = {
        {"OFS and ORS", "BEGIN { OFS = \"-\"; ORS = \"|\" } { print $1, $2 }", "a-b|c-d|", "a b\nc d\n"},
        {"numbers as OFS and ORS", "BEGIN { OFS = 0; ORS = 1 } { print $1, $2 }", "a0b1", "a b\n"},
        {"print without arguments prints the record", "{ print }", "x  y\n", "x  y\n"},
        {"numeric strings printed as they are", "{ print $1, $1 + 0 }", "0.10 0.1\n", "0.10\n"},
        {"print with parentheses and redirection", "BEGIN { print (1, 2) > \"out\"; close(\"out\"); getline l < \"out\"; print l }",
         "1 2\n"},
    };
    tewl_test::expect_cases(cases);
}

// A directive the engine does not accept is no error: its text goes to the output unchanged.
// Running out of arguments is one, and it ends the run with status 1 before any of the text is
// written, even the first %d, which had its argument.
TEST(TewlStreams, Printf) {
    // The %c row joins std::string pieces because an empty string prints as a NUL byte, which
    // would cut a plain C literal short. A star takes its value from the arguments: width -3 means
    // left-justified in 3 columns, and precision -1 counts as none, so 2.5 gets the default six
    // decimals. %u of -1 gives 4294967295, the 32-bit value. The function f would print "no" if
    // the leftover argument were evaluated.
    const Case cases[] = {
        {"conversions", "BEGIN { printf(\"%d %s\\n\", \"12abc\", 3); printf(\"%5.1f|%-4d|\\n\", 3.14159, 7) }",
         "12 3\n  3.1|7   |\n"},
        {"characters", "BEGIN { printf(\"%c%c%c\\n\", 65, \"BCD\", \"\") }", std::string("AB") + '\0' + "\n"},
        {"star width", "BEGIN { printf(\"%*d|%-*d|\\n\", 4, 7, 3, 1) }", "   7|1  |\n"},
        {"negative star width", "BEGIN { printf(\"%*d|\\n\", -3, 7) }", "7  |\n"},
        {"negative star precision is none", "BEGIN { printf(\"%.*f|\\n\", -1, 2.5) }", "2.500000|\n"},
        {"percent and length letters", "BEGIN { printf(\"100%% %ld %5%|\\n\", 3) }", "100% 3 %|\n"},
        {"unsigned and hexadecimal of 32-bit values", "BEGIN { printf(\"%u %x %o %X\\n\", -1, 255, 8, 255) }",
         "4294967295 ff 10 FF\n"},
        {"capital letters", "BEGIN { printf(\"%D %U %O %F\\n\", 5, 6, 8, 1.5) }", "5 6 10 1.500000\n"},
        {"exponent and general", "BEGIN { printf(\"%e %g %G %E\\n\", 12345.678, 0.0001, 1e20, 2) }",
         "1.234568e+04 0.0001 1E+20 2.000000E+00\n"},
        {"missing argument", "BEGIN { printf(\"%d %d\\n\", 1) }", "", "", {},
         "tewl: line 0 (BEGIN): insufficient arguments to printf or sprintf\n", 1},
        {"leftover arguments are not evaluated", "function f() { print \"no\" } BEGIN { printf(\"x\\n\", f()) }", "x\n"},
        {"trailing percent is written as it stands", "BEGIN { printf(\"50%\"); printf(\"|%5\"); print \"\" }", "50%|%5\n"},
        {"over-long directive is written as it stands",
         "BEGIN { printf(\"%000000000000000000000000000000000000000000001d|\\n\", 5) }",
         "%000000000000000000000000000000000000000000001d|\n"},
        {"unknown letters end the directive", "BEGIN { printf(\"%n|%1$d|%hd|%5k\\n\", 1, 2) }", "%n|%1$d|%hd|%5k\n"},
        {"numeric format", "BEGIN { printf 12; printf \"\\n\" }", "12\n"},
    };
    tewl_test::expect_cases(cases);
}

// An output stream is found by its name, whichever operator opened it. So > truncates when it
// opens the file, not at each print, and a later >> to the same name carries on in the same stream
// until close.
TEST(TewlStreams, Redirections) {
    // Sixteen output streams may be open at once, so f17 fails, while 40 rounds on "g" pass
    // because each close frees the entry; each reopening truncates, leaving only 40. In the
    // /dev/full rows, 2>&1 comes before >/dev/full, so the inner run's diagnostics still reach the
    // captured output while its standard output fails. The first of them meets the error only at
    // the end, where status 1 replaces the program's own exit 3; the second meets it inside the
    // endless print.
    const Case cases[] = {
        {"> and >> name one stream", "BEGIN { print \"a\" > \"f\"; print \"b\" >> \"f\" }", "", "", {}, "", 0, {},
         {{"f", "a\nb\n"}}},
        {"> after close truncates again", "BEGIN { print \"a\" > \"f\"; close(\"f\"); print \"b\" > \"f\" }", "", "", {},
         "", 0, {}, {{"f", "b\n"}}},
        {">> appends to an existing file", "BEGIN { print \"b\" >> \"f\" }", "", "", {}, "", 0, {{"f", "a\n"}},
         {{"f", "a\nb\n"}}},
        {"output pipe runs at close", "BEGIN { print \"b\" | \"sort\"; print \"a\" | \"sort\"; close(\"sort\"); print \"after\" }",
         "a\nb\nafter\n"},
        {"output pipe runs at the end", "BEGIN { print \"2\" | \"cat\" }", "2\n"},
        {"text printed before the close comes first", "BEGIN { print \"b\" | \"cat\"; print \"a\" } END { }", "a\nb\n"},
        {"- is standard output", "BEGIN { print \"x\" > \"-\"; close(\"-\"); print \"y\" }", "x\ny\n"},
        {"17th stream", "BEGIN { for (i = 1; i <= 17; i++) print i > (\"f\" i) }", "", "", {},
         "tewl: line 0 (BEGIN): too many open output streams for \"f17\"\n", 1},
        {"16 streams, closing as we go", "BEGIN { for (i = 1; i <= 40; i++) { print i > \"g\"; close(\"g\") } }", "", "",
         {}, "", 0, {}, {{"g", "40\n"}}},
        {"system flushes first", "BEGIN { printf \"a\"; system(\"echo b\"); print \"c\" }", "ab\nc\n"},
        {"system returns the exit code", "BEGIN { print system(\"exit 3\") }", "3\n"},
        {"standard output that cannot be written at the end",
         "BEGIN { system(\"{BIN}/tewl 'BEGIN { print 1; exit 3 }' 2>&1 >/dev/full; echo $?\") }",
         "tewl: line 0 (END): error on stream \"-\": no space left on device\n1\n"},
        {"standard output that cannot be written while printing",
         "BEGIN { system(\"{BIN}/tewl 'BEGIN { for (;;) print 1 }' 2>&1 >/dev/full; echo $?\") }",
         "tewl: line 0 (BEGIN): error on print: no space left on device\n1\n"},
    };
    tewl_test::expect_cases(cases);
}

// A line read into a variable is copied from where it lies in the
// stream's buffer; one across a refill, one cut at the record limit and a
// last one without its separator take the reader's way.
TEST(TewlStreams, GetlineVarAcrossRefills) {
    // Both strings hold the same 2000 records, ended by a newline in one and by a semicolon in the
    // other, so the same sums check both separators.
    std::string lines, semicolons;
    for (int i = 1; i <= 2000; ++i) {
        // The record is its number padded with x to 99 characters, 100 with the separator. Used as
        // a number it gives its leading digits, so a record cut or joined in the wrong place
        // changes the total.
        std::string line = std::to_string(i) + std::string(99 - std::to_string(i).size(), 'x');
        lines += line + "\n";
        semicolons += line + ";";
    }
    // The final "last" has no newline and must still count as a record. The 30000 y's exceed the
    // standard profile's LITERAL_BUFFER_SIZE of 20000.
    const std::vector<harness::FileSpec> files = {{"lines", lines + "last"}, {"semicolons", semicolons},
                                                  {"long", std::string(30000, 'y') + "\nz\n"}};
    // The loop gathers the number of records, their total length and the sum of their leading
    // numbers. The final "|" makes it visible that line is empty after the read that returns 0.
    const char *count = "{ while ((getline line < FILENAME_GIVEN) > 0) { n++; s += length(line); t = t + line } print n, s, t, line \"|\" }";
    auto program = [count](const std::string &name, const std::string &before) {
        std::string text = count;
        // 14 is the length of the placeholder FILENAME_GIVEN; the two must change together.
        text.replace(text.find("FILENAME_GIVEN"), 14, "\"" + name + "\"");
        // The text in before lands between BEGIN and the loop's brace. For semicolons this gives
        // one BEGIN action that sets RS and a second one that reads, so RS is in force before the
        // first record.
        return "BEGIN " + before + text;
    };
    // For "lines" the length is 2000 * 99 + 4 = 198004 and the sum of 1 to 2000 is 2001000, with
    // "last" adding 0. In the main-input row the first record arrives as $0 and is only counted,
    // so the length drops by 99 to 197905 and the sum by 1. The over-long record comes back as
    // 19999 characters, then the other 10001, and reading goes on at z; that row names tewl
    // because the cut depends on the profile's limit.
    const Case cases[] = {
        {"lines across refills", program("lines", ""), "2001 198004 2001000 |\n", "", {}, "", 0, files},
        {"one-character RS across refills", program("semicolons", "{ RS = \";\" } BEGIN "), "2000 198000 2001000 |\n",
         "", {}, "", 0, files},
        {"$0 across refills",
         "BEGIN { while ((getline < \"lines\") > 0) { n++; s += length($0); t = t + $1 } print n, s, t, NR, $0 \"|\" }",
         "2001 198004 2001000 0 last|\n", "", {}, "", 0, files},
        {"the main input's lines into a variable across refills",
         "{ n++; while ((getline line) > 0) { n++; s += length(line); t = t + line } } END { print n, s, t, NR, line \"|\" }",
         "2001 197905 2000999 2001 |\n", "", {"lines"}, "", 0, files},
        {"a line past the record limit is cut",
         "BEGIN { getline a < \"long\"; getline b < \"long\"; getline c < \"long\"; print length(a), length(b), c }",
         "19999 10001 z\n", "", {}, "", 0, files, {}, {}, "tewl"},
    };
    tewl_test::expect_cases(cases);
}

// The rows separate three outcomes. A successful read returns 1; the end of input returns 0,
// leaving $0 alone but emptying a variable; a file that cannot be opened returns -1 and leaves the
// variable as it was.
TEST(TewlStreams, Getline) {
    const std::vector<harness::FileSpec> file = {{"data", "1\n2\n3\n"}};
    // Only reads of the main input advance NR, so reading "data" leaves it 0. In the row printing
    // a/b and c/, the second getline x meets the end, and x becomes empty instead of keeping b.
    // Reading v into $3 of an empty record creates two empty fields before it, hence NF 3 and two
    // blanks. Each open name keeps its own position, so one getline switching between two files
    // yields 1 x 2 y, and a closed name starts again from its first line.
    const Case cases[] = {
        {"getline var < file", "BEGIN { while ((getline line < \"data\") > 0) s += line; print s, NR, line \"|\" }",
         "6 0 |\n", "", {}, "", 0, file},
        {"getline at the end leaves the record", "{ r = getline; print r, \"[\" $0 \"]\" } END { r = getline < \"data\"; r = getline < \"data\"; r = getline < \"data\"; $0 = \"kept\"; print (getline < \"data\"), $0 }",
         "1 [b]\n0 [cc]\n0 kept\n", "a\nb\ncc\n", {}, "", 0, file},
        {"getline < file sets $0 and NF", "BEGIN { getline < \"data\"; print $0, NF, NR }", "1 1 0\n", "", {}, "", 0, file},
        {"missing file", "BEGIN { line = \"kept\"; print (getline line < \"missing\"), line }", "-1 kept\n"},
        {"plain getline reads the next record", "NR == 1 { getline; print \"got\", $0, NR }", "got b 2\n", "a\nb\nc\n"},
        {"getline var from the main input", "{ getline x; print $0 \"/\" x, NR, FNR }", "a/b 2 2\nc/ 3 3\n",
         "a\nb\nc\n"},
        {"getline in BEGIN opens the first file", "BEGIN { getline; print \"first:\", $0, NR, FILENAME }",
         "first: 1 1 data\n", "", {"data"}, "", 0, file},
        {"command | getline", "BEGIN { \"echo hi; echo there\" | getline a; \"echo hi; echo there\" | getline b; print a, b }",
         "hi there\n"},
        {"command runs again after close", "BEGIN { \"echo x\" | getline a; close(\"echo x\"); \"echo x\" | getline b; print a b }",
         "xx\n"},
        {"command | getline sets $0", "BEGIN { \"echo p q\" | getline; print NF, $2 }", "2 q\n"},
        {"getline into a field", "BEGIN { \"echo v\" | getline $3; print NF, $0 }", "3   v\n"},
        {"getline into an element", "BEGIN { getline a[\"k\"] < \"data\"; print a[\"k\"] }", "1\n", "", {}, "", 0, file},
        {"unredirected getline in END", "END { getline }", "", "", {},
         "tewl: line 0 (END): unredirected getline in END action\n", 1},
        {"getline from - reads standard input", "BEGIN { getline x < \"-\"; print x }", "in\n", "in\n"},
        {"$0 read from a file outlives its close", "BEGIN { getline < \"data\"; getline < \"data\"; close(\"data\"); print $0, NF }",
         "2 1\n", "", {}, "", 0, file},
        {"a stream closed and its entry taken by another name",
         "BEGIN { for (i = 0; i < 2; i++) { getline a < \"data\"; close(\"data\"); getline b < \"other\"; print a, b } }",
         "1 x\n1 y\n", "", {}, "", 0, {{"data", "1\n2\n3\n"}, {"other", "x\ny\n"}}},
        {"one getline reading the file its name names now",
         "BEGIN { f = \"data\"; for (i = 0; i < 4; i++) { getline a < f; printf \"%s \", a; f = f == \"data\" ? \"other\" : \"data\" } print \"\" }",
         "1 x 2 y \n", "", {}, "", 0, {{"data", "1\n2\n3\n"}, {"other", "x\ny\n"}}},
        {"getline's result compared, in a loop and out of it",
         "BEGIN { for (i = 0; i < 3; i++) if ((getline l < \"missing\") < 0) n++; while ((getline l < \"data\") == 1) m++; print n, m, ((getline l < \"data\") > -1) }",
         "3 3 1\n", "", {}, "", 0, file},
        {"getline into a parameter and into FS",
         "function f(x) { getline x < \"data\"; return x } BEGIN { print f(); getline FS < \"sep\"; $0 = \"a:b\"; print $2 }",
         "1\nb\n", "", {}, "", 0, {{"data", "1\n2\n3\n"}, {"sep", ":\n"}}},
        {"close of a name never opened", "BEGIN { close(\"x\") }", "", "", {},
         "tewl: line 0 (BEGIN): close: no open file name \"x\"\n", 1},
    };
    tewl_test::expect_cases(cases);
}

// Commands run side by side with tewl over real pipes.
TEST(TewlStreams, CommandPipes) {
    // The command output must come in program order: close("sort") has to wait for sort to finish,
    // or "hi" could appear before the sorted lines.
    Case without_shell = {"no SHELL: the host's shell",
                          "BEGIN { print system(\"exit 3\"); print \"b\\na\" | \"sort\"; close(\"sort\");"
                          " \"echo hi\" | getline y; print y }",
                          "3\na\nb\nhi\n"};
    // This clears the SHELL=/bin/sh that Case supplies by default; without it the row would never
    // reach the choice of a shell when none is named.
    without_shell.env = {};
    // The copy is taken after env is cleared, and only the name and env change, so both rows
    // expect the same output.
    Case empty_shell = without_shell;
    empty_shell.name = "empty SHELL and COMSPEC: the host's shell";
    empty_shell.env = {"SHELL=", "COMSPEC="};
    // The polling command writes "first", then waits up to 1000 sleeps of 0.01 seconds for the
    // file "seen", which the program creates only after its first getline returns. If getline
    // waited for the command to end, the command would give up and the second line would be
    // "unseen". The yes row likewise needs close to end a command that never stops by itself. In
    // the head -1 row, "after" is missing from the expected output because the write error ends
    // the run inside the loop.
    const Case cases[] = {
        {"an endless command | getline", "BEGIN { \"yes\" | getline x; close(\"yes\"); print x }", "y\n"},
        {"a command's lines are read as it writes them",
         "BEGIN { c = \"echo first; i=0; while [ ! -e seen ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done;"
         " if [ -e seen ]; then echo second; else echo unseen; fi\";"
         " c | getline a; printf \"\" > \"seen\"; close(\"seen\"); c | getline b; print a, b }",
         "first second\n"},
        // A write to a command that has stopped reading is a write error
        // on the stream: an endless print to it ends.
        {"print to a command that stops reading ends the run",
         "BEGIN { for (i = 0; i < 100000; i++) print i | \"head -1\"; close(\"head -1\"); print \"after\" }",
         "0\n", "", {}, "tewl: line 0 (BEGIN): error on print: write fault\n", 1},
        {"printf without end to head",
         "BEGIN { while (1) printf \"y\\n\" | \"head -2\" }", "y\ny\n", "", {},
         "tewl: line 0 (BEGIN): error on printf: write fault\n", 1},
        without_shell,
        empty_shell,
    };
    tewl_test::expect_cases(cases);
}

} // namespace
