// Differential test: classic small AWK programs (field sums, reports, word
// counts, formatting) run under tewl and under the system's original-awk,
// whose output must agree wherever the dialect agrees with POSIX AWK.
// Where the dialect differs by rule the case states tewl's own output.
// for-in output is sorted where the visiting order differs by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/program_case.h"

namespace {

// Runs every corpus entry under the reference awk and under two tewl programs, comparing whole
// output texts. Each entry carries its own input and an optional sorting flag. run() turns it into
// a harness case, collects the result and removes the directory before returning, so later checks
// use only the captured status and texts. An entry without tewl_output must match the reference.
// One with it must match that text and must also still differ from the reference.
const char emp_data[] =
    "Beth 4.00 0\nDan 3.75 0\nKathy 4.00 10\nMark 5.00 20\nMary 5.50 22\nSusie 4.25 18\n";
// The empty third line gives a record with NF equal to 0, and 42 is the only all-digit field, so
// the digit-summing program prints 42. "the" occurs four times over three lines, which gives the
// word count a total that spans records.
const char text_data[] =
    "the quick brown fox\njumps over the lazy dog\n\nthe end of the story 42 times\n";

// The corpus fills this by position and leaves trailing members at their defaults, so reordering
// members or inserting one in the middle changes what the existing entries mean.
struct Program {
    std::string text;
    const char *input = emp_data;
    // Applied to the output of both awks, so it hides line order but still shows a missing, extra
    // or altered line.
    bool sort_output = false;
    // Set where the dialect's rules give another result than POSIX AWK.
    const char *tewl_output = nullptr;
    // Used only as the failure message when tewl_output is set, so entries that set one give both.
    const char *rule = nullptr;
};

// An entry with its own tewl_output must spell out input and sort_output first, even when they
// equal the defaults. Summing over for-in needs no sorting: the rates add up to 26.5 in any order,
// and these values are exact in binary.
const Program corpus[] = {
    {"{ print }"},
    {"$3 > 0 { print $1, $2 * $3 }"},
    {"$3 == 0 { print $1 }"},
    {"{ print NF, $1, $NF }"},
    {"{ print NR, $0 }"},
    {"{ printf(\"total pay for %s is $%.2f\\n\", $1, $2 * $3) }"},
    {"{ printf(\"%-8s $%6.2f\\n\", $1, $2 * $3) }"},
    {"$2 >= 5 || $3 >= 20"},
    {"NF != 3 { print $0, \"fields\" } $2 < 4 { print $0, \"rate is low\" }"},
    {"BEGIN { print \"NAME RATE HOURS\"; print \"\" } { print }"},
    {"$3 > 15 { emp = emp + 1 } END { print emp, \"employees worked more than 15 hours\" }"},
    {"{ pay = pay + $2 * $3 } END { print NR, \"employees\"; print \"total pay is\", pay; print \"average pay is\", pay/NR }"},
    {"$2 > maxrate { maxrate = $2; maxemp = $1 } END { print \"highest hourly rate:\", maxrate, \"for\", maxemp }"},
    {"{ names = names $1 \" \" } END { print names }"},
    {"{ last = $0 } END { print last }"},
    {"{ nc = nc + length($0) + 1; nw = nw + NF } END { print NR, \"lines,\", nw, \"words,\", nc, \"characters\" }",
     text_data},
    {"{ line[NR] = $0 } END { i = NR; while (i > 0) { print line[i]; i = i - 1 } }"},
    {"{ for (i = NF; i > 0; i = i - 1) printf(\"%s \", $i); printf(\"\\n\") }"},
    {"{ $2 = \"\"; print }"},
    {"{ for (i = 1; i <= NF; i++) count[$i]++ } END { for (w in count) print w, count[w] }", text_data, true},
    {"{ gsub(/[0-9]/, \"#\"); print }"},
    {"{ sub(/a/, \"A\", $1); print $1, NF }"},
    {"length($1) > 4"},
    {"{ print substr($1, 2, 3), index($1, \"a\"), toupper($1), tolower($1) }"},
    {"BEGIN { FS = \"a\" } { print NF }"},
    {"/Beth/,/Kathy/"},
    {"{ $0 = $3 \" \" $1; print $2, NF }"},
    {"{ s += $2 } END { printf \"%d %.3f %5.1e %x\\n\", s, s, s, s }"},
    {"NR % 2 == 0"},
    {"{ n = split($0, parts, \"a\"); print n, parts[1] }"},
    {"BEGIN { while ((\"echo a b c\" | getline line) > 0) print line }"},
    {"{ print x + 0, x \"\" }"},
    {"{ printf \"%-10s|%5d|%8.3f|%c\\n\", $1, $3, $2, $1 }"},
    {"{ a[$1] = $2 } END { for (k in a) s += a[k]; print s }"},
    {"BEGIN { OFS = \":\" } { $1 = $1; print }"},
    {"{ if ($2 ~ /^4/) print \"four\", $1; else print \"other\", $1 }"},
    {"{ i = 0; do { i++ } while (i < $3 % 4); print i }"},
    {"function max(m, n) { return m > n ? m : n } { mx = max(mx, $3) } END { print mx }"},
    {"{ print ($1 ~ \"^[A-M]\"), ($2 > 4), ($1 < \"M\") }"},
    {"{ w += NF; c += length } END { print w, c }", text_data},
    {"NF == 0 { print \"empty line\", NR }", text_data},
    {"{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+$/) s += $i } END { print s + 0 }", text_data},
    {"BEGIN { x = \"3abc\"; print x + 1, 1/4, -3 % 2, 2^10, 17 / 4 }"},
    {"{ $5 = \"x\"; print NF; print }"},
    {"{ print length() }"},
    {"{ t = $1; gsub(/[aeiou]/, \"\", t); print t, length(t) }"},
    {"BEGIN { n = split(\"2024-01-15\", d, \"-\"); print d[1] + 0, d[2] + 0, d[3] + 0, n }"},
    {"{ printf \"%s%s\", sep, $1; sep = \",\" } END { print \"\" }"},
    {"{ print > \"out.txt\" } END { close(\"out.txt\"); while ((getline l < \"out.txt\") > 0) n++; print n }"},
    {"BEGIN { print 100000 * 100000, 1e6, 0.1 + 0.2 }", emp_data, false, "1e+10 1e+06 0.3\n",
     "print writes every real through OFMT, integral ones too"},
    {"{ FS = \",\"; print $1 }", "a,b c\n", false, "a\n",
     "fields are split at their first reference, with the FS of that moment"},
    {"BEGIN { print length(1e6) }", emp_data, false, "5\n", "numbers convert with %.6g"},
};

// Sorts by bytes and keeps duplicates and empty lines: "b 1\na 2\n" becomes "a 2\nb 1\n". Each
// line is written back with a newline, so sorted output cannot show whether the last one was
// terminated. Empty text stays empty.
std::string sorted_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline yields no extra empty line after a final newline, so nothing is added to the sorted
    // text.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

// Builds the same arguments, input and environment whichever awk is named, so a difference in the
// results comes from the program that ran.
harness::RunResult run(const std::string &program, const Program &p) {
    harness::ProgramCase c;
    c.name = p.text;
    c.program = program;
    // The program text is a single argument, and "data" must match the file name given in files.
    c.args = {p.text, "data"};
    c.files = {{"data", p.input}};
    c.env = {"SHELL=/bin/sh"};
    harness::RunResult r = harness::run_case(c);
    // The captured output is already in r, but r.directory names a removed directory from here on.
    harness::remove_directory(r.directory);
    if (p.sort_output)
        r.stdout_text = sorted_lines(r.stdout_text);
    return r;
}

// The reference runs once per entry and its result serves both tewl programs; of that result only
// standard output is compared.
TEST(TewlDifferential, AgainstOriginalAwk) {
    const std::filesystem::path reference = "/usr/bin/original-awk";
    if (!std::filesystem::exists(reference))
        GTEST_SKIP() << "original-awk is not installed";
    // The reference is named relative to the directory of the tewl programs, so run() can take all
    // of them in the same form. With /build/bin as that directory the result would be
    // ../../usr/bin/original-awk.
    std::string relative = std::filesystem::relative(reference, harness::bin_dir()).string();
    for (const Program &p : corpus) {
        SCOPED_TRACE(p.text);
        harness::RunResult theirs = run(relative, p);
        for (const char *program : {"tewl", "tewl-small"}) {
            SCOPED_TRACE(program);
            harness::RunResult ours = run(program, p);
            // Matching output is not enough: a diagnostic or a nonzero status fails the entry too.
            EXPECT_EQ(ours.status, 0);
            EXPECT_EQ(ours.stderr_text, "");
            if (p.tewl_output) {
                EXPECT_EQ(ours.stdout_text, p.tewl_output) << p.rule;
                // Keeps the listed exceptions honest. For "a,b c" with FS set to a comma inside
                // the action, tewl prints "a", while splitting with the FS in force when the
                // record was read gives "a,b". If the two ever agree, this fails and the entry
                // belongs with the ordinary ones.
                EXPECT_NE(ours.stdout_text, theirs.stdout_text) << "no longer differs: " << p.rule;
            } else {
                EXPECT_EQ(ours.stdout_text, theirs.stdout_text);
            }
        }
    }
}

} // namespace
