// Records and fields: the three record readers, the three field splitters,
// field references and assignment with the rebuild of $0, and the limits of
// both profiles.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

// Returns `line` count times end to end, with any separator included in `line`, so a count of 1000
// and a 100-byte line give 100 000 bytes.
std::string repeated_line(const std::string &line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

TEST(TewlRecords, Readers) {
    // With RS empty, a newline inside a paragraph separates fields under the default FS, so "a\nb"
    // has NF 2, but not under FS ":", where NF is 1. The paragraphs across a refill are 206 bytes
    // each: two lines of 100 letters and an "r" joined by two newlines make a 203-character
    // record, and the three closing newlines belong to no record. A thousand of them give 3000
    // fields and 203000 characters.
    const Case cases[] = {
        {"paragraph mode", "BEGIN { RS = \"\" } { print NR \": \" $0 \"|\" NF }", "1: a\nb|2\n2: c|1\n",
         "\n\na\nb\n\n\nc\n"},
        {"paragraph mode with one-character FS", "BEGIN { RS = \"\"; FS = \":\" } { print NF }", "1\n", "a\nb\n"},
        {"single-character separator keeps newlines", "BEGIN { RS = \";\" } { print NR \": [\" $0 \"]\" }",
         "1: [a]\n2: [b\n]\n", "a;b\n"},
        {"separator at the end gives no empty record", "BEGIN { RS = \";\" } END { print NR }", "2\n", "a;b;"},
        {"only the first character of RS", "BEGIN { RS = \";x\" } { print }", "a\nxb\n", "a;xb"},
        {"last line without newline", "{ print NR \":\" $0 }", "1:a\n2:b\n", "a\nb"},
        {"blank line is a record", "END { print NR }", "3\n", "a\n\nb\n"},
        // 100 000 bytes: a record lies across the end of the first read.
        {"records across a refill", "{ n += length($0) } END { print NR, n }", "1000 99000\n",
         repeated_line(std::string(99, 'x') + "\n", 1000)},
        {"records across a refill and a full output buffer", "{ print }",
         repeated_line(std::string(99, 'x') + "\n", 1000), repeated_line(std::string(99, 'x') + "\n", 1000)},
        {"paragraphs across a refill", "BEGIN { RS = \"\"; FS = \"\\n\" } { n += NF; s += length($0) } END { print NR, n, s }",
         "1000 3000 203000\n", repeated_line(std::string(100, 'p') + "\n" + std::string(100, 'q') + "\n" + "r\n\n\n", 1000)},
        {"records across a refill, one-character RS", "BEGIN { RS = \";\" } { n += length($0) } END { print NR, n }",
         "1000 99000\n", repeated_line(std::string(99, 'x') + ";", 1000)},
    };
    tewl_test::expect_cases(cases);
}

// A record read whole out of the input buffer is used where it lies; a
// getline that refills the buffer must leave $0, a value of it still in
// use and a split begun on it as they were.  2000 lines of 100 bytes, so
// that the buffer is refilled whole in the middle of the run.
TEST(TewlRecords, RecordInTheInputBuffer) {
    // One pass builds the shared input and the expected output of the first three programs, so a
    // change to the line layout has to be carried into all four strings.
    std::string input, getline_var, held, split_begun;
    for (int i = 1; i <= 2000; ++i) {
        std::string line = std::to_string(i) + " " + std::to_string(i * 7) + " ";
        input += line + std::string(99 - line.size(), 'x') + "\n";
        // Each program takes one record in its main loop and the next with getline, so only odd
        // lines start a line of output. The count of 2000 must stay even: the last getline then
        // still finds a line, and no "-" is expected.
        if (i % 2 == 0)
            continue;
        // $1 must come from the record and f[1] from the line read after it, as in "1/2".
        getline_var += std::to_string(i) + "/" + std::to_string(i + 1) + "\n";
        held += line + std::string(99 - line.size(), 'x') + "+\n";
        // Only $1 is referenced before the getline; $2 and the length are taken after it and must
        // still belong to the odd line.
        split_begun += std::to_string(i) + " " + std::to_string(i * 7) + " 99\n";
    }
    // In END the last record's text is gone, hence length 0, while its fields can still be read:
    // $2 is 2000 * 7 = 14000.
    const Case cases[] = {
        {"getline var after $0 in the buffer", "{ getline line; split(line, f); print $1 \"/\" f[1] }", getline_var,
         input},
        {"a value of $0 held across a refill", "{ print $0 ((getline line) > 0 ? \"+\" : \"-\") }", held, input},
        {"a split begun before a refill", "{ x = $1; getline line; print x, $2, length($0) }", split_begun, input},
        {"the last record's fields in END", "{ x = $1 } END { print NR, length($0), $2 }", "2000 0 14000\n", input},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlRecords, Splitters) {
    // The moment that fixes FS differs by case. A record that was read is split at its first field
    // reference, so FS = "," set just before $1 turns "a,b c" into "a". An assigned $0 keeps the
    // FS of the assignment: with the later ":" $1 would be "a,b". The NUL case gives std::string
    // an explicit length of 2, since a plain literal would end at the NUL; its field "d\0e" counts
    // 3 characters. A bad expression is reported at the assignment in BEGIN, before a record is
    // read.
    const Case cases[] = {
        {"single character keeps empty fields", "{ print NF; for (i = 1; i <= NF; i++) printf \"[%s]\", $i; print \"\" }",
         "5\n[][a][][b][]\n", ",a,,b,\n", {}, "", 0, {}, {}, {"-F,"}},
        {"blanks", "{ print NF, $1, $2 }", "2 a b\n0  \n", "  a  b  \n   \n"},
        // Runs of ordinary characters are copied 16 bytes at a time: runs
        // shorter and longer than that, a NUL inside a field, every blank.
        {"blanks of every kind around short and long fields",
         "BEGIN { RS = \";\" } { printf \"%d:\", NF; for (i = 1; i <= NF; i++) printf \" %d\", length($i); print \"\" }",
         "5: 1 2 40 3 17\n", std::string("a\tbb\n") + std::string(40, 'y') + " d" + std::string("\0e", 2) + " " +
                                  std::string(17, 'z') + " \t;"},
        {"tab is a plain character for one-character FS", "BEGIN { FS = \"\\t\" } { print NF, $2 }", "3 \n",
         "a\t\tb\n"},
        {"pipe and dot are literal", "BEGIN { FS = \"|\" } { print $2 } ", "b.c\n", "a|b.c\n"},
        {"empty FS makes one field", "BEGIN { FS = \"\" } { print NF, $1 }", "1 a b\n", "a b\n"},
        {"regular-expression FS", "BEGIN { FS = \"[,;]+\" } { print NF; for (i = 1; i <= NF; i++) printf \"[%s]\", $i; print \"\" }",
         "4\n[][a][b][]\n", ",a;;b,\n"},
        // Fields are split at their first reference, with the FS of that moment.
        {"FS changed before the first field reference", "{ FS = \",\"; print $1 }", "a\nc\n", "a,b c\nc,d\n"},
        {"assigned record splits with the FS of the assignment", "BEGIN { FS = \",\"; $0 = \"a,b\"; FS = \":\"; print $1 }",
         "a\n"},
        {"a record split once referenced keeps its FS", "{ x = $1; FS = \",\"; print $3 }", "c,d\n", "a b c,d\n"},
        {"bad FS expression", "BEGIN { FS = \"(a\" }", "", "", {},
         "tewl: line 0 (BEGIN): syntax error \"( ) inbalance\" in /(a/\n\n", 1},
        {"-F with an empty value", "{ print NF }", "1\n", "a b\n", {}, "", 0, {}, {}, {"-F"}},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlRecords, FieldReferenceAndAssignment) {
    // A missing or negative field compares as text, so it equals "" but not 0. Setting $5 in a
    // three-field record creates an empty $4, which shows as two separators in a row. Setting NF
    // neither rebuilds $0 nor drops fields: $3 still prints. A fractional field number is
    // truncated, 2.9 to 2, and $i++ increments the field, not i.
    const Case cases[] = {
        {"missing field is an empty string", "{ print ($5 == 0), ($5 == \"\"), \"[\" $(-1) \"]\" }", "0 1 []\n",
         "a b c\n"},
        {"assigning past the end", "{ $5 = \"x\"; print; print NF }", "a b c  x\n5\n", "a b c\n"},
        {"assigning a real stores its %.6g text", "{ $2 = 3.14159265; print }", "a 3.14159 c\n", "a b c\n"},
        {"assigning NF changes only NF", "{ NF = 2; print; print $3; print NF }", "a b c\nc\n2\n", "a b c\n"},
        {"rebuild with OFS", "BEGIN { OFS = \"-\" } { $1 = $1; print }", "a-b-c\n", "a  b   c\n"},
        {"longer field text reallocates", "{ $2 = \"longer text\"; print; print $3 }", "a longer text c\nc\n",
         "a b c\n"},
        {"assigning $0 splits again", "{ $0 = \"x y\"; print NF, $2 }", "2 y\n", "a b c\n"},
        {"field from a field", "{ $3 = $1; $1 = $2; print }", "b b a\n", "a b c\n"},
        {"increment a field", "{ i = 2; $i++; print }", "a 6 c\n", "a 5 c\n"},
        {"field numbers of every kind", "{ i = 2; r = 2.9; s = \"3\"; print $i, $r, $s, $(i + 1), $NF, $(-0) }",
         "b b c c c a b c\n", "a b c\n"},
        {"NF always current when named", "{ $0 = \"p q r s\"; print NF }", "4\n", "a\n"},
    };
    tewl_test::expect_cases(cases);
}

// A value of a field or of $0 keeps its text when a later step of the same
// expression replaces the field buffer, rewrites the record or reads another.
TEST(TewlRecords, FieldValuesOutliveTheirBuffer) {
    const char line[] = "16116 ken him\n";
    // Twenty characters, longer than the fields it replaces, so the new text cannot fit in the
    // room of the old one.
    const char *long_text = "longlonglonglonglong";
    // Defines an awk function to put before a program: as the right operand it replaces $2 and
    // returns "abc", which must still equal the $1 read before the call.
    const std::string f = std::string("function f() { $2 = \"") + long_text + "\"; return \"abc\" } ";
    // Chained assignments run from right to left: in $0 = $2 = $1 the value 16116 passes through
    // $2 and then becomes the whole record. Several comparisons expect 0 because the left side
    // must keep its old text: "abc" against "xxxxxxxxbc" after sub, or against "def" after
    // getline. An operand that followed its buffer would compare equal and print 1. In the
    // recursive case f(50) appends one "x" per level, so $2 grows from 1 to 51 characters.
    const Case cases[] = {
        {"$0 = $2 = $1", "{ $0 = $2 = $1; print }", "16116\n", line},
        {"x = $1 = $0 = $2", "{ x = $1 = $0 = $2; print x; print }", "ken\nken\n", line},
        {"element from a field assignment", "{ a[1] = $2 = $1; print a[1] }", "16116\n", line},
        {"split of a field assignment", "{ n = split($2 = $1, arr); print n, arr[1] }", "1 16116\n", line},
        {"index of a field assignment", "{ print index($2 = $1, \"6\") }", "2\n", line},
        {"assignment past the end", "{ print ($5 = $1); print }", "16116\n16116 ken him  16116\n", line},
        {"a field assigned in the right operand", f + "{ print ($1 == f()) }", "1\n", "abc d\n"},
        {"a field assigned in the pattern",
         std::string("{ print ($1 ~ (($2 = \"") + long_text + "\") ? \"^abc$\" : \"\")) }", "1\n", "abc d\n"},
        {"a field held across many replaced field buffers",
         "function f(n) { if (n) { x = $1; $2 = $2 \"x\"; return f(n - 1) } return \"a\" } "
         "{ print ($1 == f(50)), length($2), x }",
         "1 51 a\n", "a b\n"},
        {"a field assigned to itself in place", "{ print ($1 == ($1 = $1)), $0 }", "1 abc d\n", "abc d\n"},
        {"sub on $0 while $0 is held", "{ print ($0 == (sub(/a/, \"xxxxxxxx\") ? $0 : \"\")), $0 }",
         "0 xxxxxxxxbc\n", "abc\n"},
        {"getline while $0 is held", "{ print ($0 < ((getline) ? \"zzz\" : \"\")), $0 }", "1 def\n",
         "abc\ndef\n"},
        {"getline while a field is held", "{ print ($1 == ((getline) ? $1 : \"\")), $1 }", "0 def\n",
         "abc\ndef\n"},
        {"printf format from a field", std::string("{ printf $1 \"-%s\\n\", ($1 = \"") + long_text + "\") }",
         std::string("abc-") + long_text + "\n", "abc d\n"},
        {"printf format from a variable an argument assigns",
         std::string("BEGIN { fmt = \"%s-%s\\n\"; printf fmt, \"a\", (fmt = \"") + long_text + "\") }",
         std::string("a-") + long_text + "\n"},
        // A function whose loop uses up the temporaries releases them.
        {"subscript calls a function after the value",
         "function g(i) { for (i = 0; i < 50; i++) x = x \"a\"; return 1 } { a[g()] = $1; print a[1] }",
         "abc\n", "abc d\n"},
        {"field number calls a function after the value",
         "function g(i) { for (i = 0; i < 50; i++) x = x \"a\"; return 2 } { $(g()) = $1; print }",
         "abc abc\n", "abc d\n"},
        {"pattern calls a function after the subject",
         "function g(i) { for (i = 0; i < 50; i++) x = x \"a\"; return \"^abc$\" } { print ($1 ~ g()) }",
         "1\n", "abc d\n"},
    };
    tewl_test::expect_cases(cases);
}

// Also builds records of empty fields: under -F, a run of 1023 commas is 1024 fields.
std::string repeated(char c, std::size_t count) { return std::string(count, c); }

TEST(TewlRecords, LimitsOfBothProfiles) {
    // Longer than the record limit of either profile, so both have to cut it, and the pieces must
    // add up to 25000.
    std::string long_line = repeated('x', 25000) + "\n";
    std::string fields_4000, fields_4001;
    // The blank after the last "a" adds no field. The 8000 bytes stay well below the standard
    // record limit, so the field limit is the one under test.
    for (int i = 0; i < 4000; ++i)
        fields_4000 += "a ";
    fields_4001 = fields_4000 + "b";
    // The last value of a case names the program, since the two profiles have different limits. A
    // record holds one byte less than the limit in its message, and the rest of a long line
    // becomes the next record: 19999 + 5001 = 25000. The longest sprintf result is likewise one
    // below the number in its message: 20009 passes, 20010 ends the program. In the rebuild cases
    // the input itself fits; $1 $1 alone, 30000 or 3000 bytes, exceeds the limit.
    const Case cases[] = {
        {"long line is cut (standard)", "{ print length($0) }", "19999\n5001\n", long_line, {}, "", 0, {}, {}, {},
         "tewl"},
        // A field that runs to the end of a full record buffer.
        {"long line split (standard)", "{ print NF, length($1) }", "1 19999\n1 5001\n", long_line, {}, "", 0, {}, {}, {},
         "tewl"},
        {"long line split (small)", "{ n += NF; l += length($1) } END { print n, l }", "13 25000\n", long_line, {}, "", 0,
         {}, {}, {}, "tewl-small"},
        {"long line is cut (small)", "{ print length($0) }", [] {
             // Twelve full records of 2047 bytes take 24564 of the 25000, which leaves 436 for the
             // thirteenth.
             std::string out;
             for (int i = 0; i < 12; ++i)
                 out += "2047\n";
             return out + "436\n";
         }(),
         long_line, {}, "", 0, {}, {}, {}, "tewl-small"},
        {"4000 fields", "{ print NF }", "4000\n", fields_4000 + "\n", {}, "", 0, {}, {}, {}, "tewl"},
        {"4001 fields", "{ print NF }", "", fields_4001 + "\n", {}, "tewl: line 0 (NR=1): Too many fields (LIMIT: 4000)\n",
         1, {}, {}, {}, "tewl"},
        {"1024 fields (small)", "{ print NF }", "1024\n", repeated(',', 1023) + "\n", {}, "", 0, {}, {}, {"-F,"},
         "tewl-small"},
        {"1025 fields (small)", "{ print NF }", "", repeated(',', 1024) + "\n", {},
         "tewl: line 0 (NR=1): Too many fields (LIMIT: 1024)\n", 1, {}, {}, {"-F,"}, "tewl-small"},
        {"assign field 4001", "BEGIN { $4001 = 1 }", "", "", {}, "tewl: line 0 (BEGIN): Too many fields (LIMIT: 4000)\n",
         1, {}, {}, {}, "tewl"},
        {"assign field 1025 (small)", "BEGIN { $1025 = 1 }", "", "", {},
         "tewl: line 0 (BEGIN): Too many fields (LIMIT: 1024)\n", 1, {}, {}, {}, "tewl-small"},
        {"rebuilt record too long", "{ $2 = $1 $1 }", "", repeated('y', 15000) + "\n", {},
         "tewl: line 0 (NR=1): Record too long (LIMIT: 20000 bytes)\n", 1, {}, {}, {}, "tewl"},
        {"rebuilt record too long (small)", "{ $2 = $1 $1 }", "", repeated('y', 1500) + "\n", {},
         "tewl: line 0 (NR=1): Record too long (LIMIT: 2048 bytes)\n", 1, {}, {}, {}, "tewl-small"},
        {"getline buffer (standard)", "BEGIN { while ((getline l < \"long\") > 0) print length(l) }", "19999\n5001\n", "",
         {}, "", 0, {{"long", long_line}}, {}, {}, "tewl"},
        {"sprintf limit (standard)", "BEGIN { x = sprintf(\"%20009s\", \"\"); print length(x); x = sprintf(\"%20010s\", \"\") }",
         "20009\n", "", {}, "tewl: line 0 (BEGIN): panic: sprintf() string longer than 20010 characters\n", 1, {}, {},
         {}, "tewl"},
        {"sprintf limit (small)", "BEGIN { x = sprintf(\"%2057s\", \"\"); print length(x); x = sprintf(\"%2058s\", \"\") }",
         "2057\n", "", {}, "tewl: line 0 (BEGIN): panic: sprintf() string longer than 2058 characters\n", 1, {}, {},
         {}, "tewl-small"},
        {"expression matching empty", "{ print NF }", "", "abc\n", {},
         "tewl: line 0 (NR=1): Too many fields (LIMIT: 4000)\n", 1, {}, {}, {"-Fx*"}, "tewl"},
        // Splitting goes only as far as $1 needs, yet reports what the whole split would.
        {"expression matching empty, first field", "{ print $1 }", "", "abc\n", {},
         "tewl: line 0 (NR=1): Too many fields (LIMIT: 4000)\n", 1, {}, {}, {"-Fx*"}, "tewl"},
        {"expression matching empty, first field (small)", "BEGIN { FS = \"b*\" } { print $1 }", "", "abc\n", {},
         "tewl: line 0 (NR=1): Too many fields (LIMIT: 1024)\n", 1, {}, {}, {}, "tewl-small"},
        {"expression matching empty on an empty record", "BEGIN { FS = \"x*\" } { print NF \"[\" $1 \"]\" }", "0[]\n",
         "\n"},
        {"expression matching empty only at the end", "BEGIN { FS = \"x*$\" } { print $1 }", "abc\n", "abc\n"},
    };
    tewl_test::expect_cases(cases);
}

} // namespace
