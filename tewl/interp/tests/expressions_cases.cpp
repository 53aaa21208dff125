// Expressions: comparisons, arithmetic with its integer fast path and the
// fall-back to reals, assignment order, post-increment, concatenation order,
// matching, the logical operators and their diagnostics.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

// Expected results here fix which kind of comparison each pair of operands gets. A field that
// looks like a number compares by value with a number but as text with a string constant, so the
// field 10.0 equals 10 and differs from "10". An unset variable equals both 0 and "". Text
// compares by signed bytes: \351 sorts below "a" and even below the end of a string, which is why
// "a" is greater than "a\351".
TEST(TewlExpressions, Comparisons) {
    // Entries are positional: name, program, expected output, input, a member left empty here,
    // expected diagnostic text and a closing 1 for programs that stop on an error. The NaN case
    // needs the diagnostic member though it runs to its end: x = -log(0) is the way to an
    // infinity, x - x then gives the NaN, and log(0) reports a singularity on the way.
    const Case cases[] = {
        {"field against number and string", "{ print ($1 == 10), ($1 == \"10\"), ($1 > 9) }",
         "1 0 1\n", "10.0\n"},
        {"string constants compare as strings", "BEGIN { print (\"10\" < \"9\"), (10 < 9) }", "1 0\n"},
        {"unset against number and string", "BEGIN { print (x == 0), (x == \"\"), (x < 1) }", "1 1 1\n"},
        {"high bytes sort before ASCII", "BEGIN { print (\"\\351\" < \"a\"), (\"a\" < \"ab\"), (\"a\" > \"a\\351\") }",
         "1 1 1\n"},
        {"fields matched against constant and dynamic patterns",
         "{ r = \"^b$\"; print ($2 ~ /^b$/), ($5 ~ /^$/), ($0 ~ /c$/), ($NF !~ /c/), ($2 ~ r), ($(1 + 1) ~ \"b\") }",
         "1 1 1 0 1 1\n", "a b c\n"},
        {"field with string constant", "{ print ($1 < \"abc\") }", "1\n", "10\n"},
        {"every operator on less, equal and greater, integers and reals",
         "BEGIN { for (a = 1; a <= 3; a++) { b = 2; x = a / 2; y = 1; printf \"%d%d%d%d%d%d %d%d%d%d%d%d|\", "
         "(a == b), (a != b), (a >= b), (a <= b), (a > b), (a < b), "
         "(x == y), (x != y), (x >= y), (x <= y), (x > y), (x < y) }; print \"\" }",
         "010101 010101|101100 101100|011010 011010|\n"},
        {"a NaN is unordered: only != holds", "BEGIN { x = -log(0); n = x - x; print (n == n), (n != n), (n < 1), (n > 1), (n <= n), (n >= n) }",
         "0 1 0 0 0 0\n", "", {}, "tewl: Singularity error in function log(0) at NR=0\n"},
        // Two integers compare without conversion; a real or a string on
        // either side takes the general way.
        {"integers beside reals and strings",
         "BEGIN { a = 2; b = -3; r = 2.5; print (a > b), (b < a), (a == 2), (a < r), (3 > r), (a >= 2), (a != 2), "
         "(10 < \"9\"), (-2147483648 < 2147483647), (2147483647 + 1 > 2147483647) }",
         "1 1 1 1 1 1 0 1 1 1\n"},
        // Conditions comparing two integer constants or variables are decided
        // inline; a real or a string on either side takes the general way.
        {"conditions on integers beside reals and strings",
         "BEGIN { for (a = 1; a <= 3; a++) { b = 2; s = \"\"; if (a == b) s = s \"e\"; if (a != b) s = s \"n\"; "
         "if (a >= b) s = s \"g\"; if (a <= b) s = s \"l\"; if (a > b) s = s \">\"; if (a < b) s = s \"<\"; "
         "if (a < 2.5) s = s \"r\"; if (a < \"10\") s = s \"t\"; printf \"%s|\", s }; print \"\" }",
         "nl<rt|eglr|ng>|\n"},
        // A condition comparing length(...) with an integer constant is
        // decided inline too; a real or a string constant takes the general way.
        {"length conditions against constants",
         "length($0) > 10 { s = s \"a\" } length($1) == 3 { s = s \"b\" } length($1) < 3.5 { s = s \"c\" } "
         "length($1) < \"10\" { s = s \"d\" } length($2) >= -1 { s = s \"e\" } "
         "length($0 = \"x\") == 1 { s = s \"f\" NF } length() != 1 { s = s \"g\" } END { print s }",
         "abcef1\n", "abc defgh 1\n"},
        // A comparison's shape is decided on its first evaluation, which
        // takes the general way; the records after it take the decided one.
        {"length conditions over several records, as patterns and in statements",
         "length($0) > 3 { s = s \"a\" } length($0) <= 3 { s = s \"b\" } length($0) == 0 { s = s \"z\" } "
         "length($0) != 4 { s = s \"n\" } length($0) >= 5 { s = s \"g\" } length($0) < 1 { s = s \"l\" } "
         "length($1) > 1 { s = s \"f\" } length($0) > n { s = s \"v\" } "
         "{ if (length($0) > 4) s = s \"i\"; while (length($0) < 3) $0 = $0 \"x\"; "
         "n = NR == 1 ? \"10\" : NR == 2 ? 0.5 : 7; s = s \"|\" } END { print s }",
         "afv|bznl|bnfv|angfvi|\n", "abcd\n\nab\nabcdef g\n"},
        {"patterns on NR", "NR < 3 || NR == 5 { print NR } !(NR >= 6) && NR > 4 { print \"x\" NR }",
         "1\n2\n5\nx5\n", "1\n2\n3\n4\n5\n6\n"},
        // length(...) as an operand gives its number without a value; the
        // other side may be anything, and may change what length reads.
        {"length against numbers, strings, reals, itself and side effects",
         "function f() { $3 = \"zz\"; return \"abcdef\" } { x = 2.5; print (length($0) > 5), (length() == 11), "
         "(length($1) < x), (3 == length($2)), (length($0) == \"11\"), (length($1) < \"10\"), "
         "(length($1) == length($3)), (length(a) < 1), (length(s = \"abcd\") > length(s)), "
         "(length(f()) > length($0)), (length($2 = \"longlonglonglonglong\") > length($1)) }",
         "1 1 0 0 1 0 0 1 0 0 1\n", "abc defgh 1\n"},
    };
    // In the case over several records, n changes type between records to move the last pattern
    // off any single path. Record 1 has length 4 against an unset n and adds v; the empty record
    // compares "0" with "10" as text and adds nothing; length 2 beats 0.5, and length 8 beats 7.
    // The while loop pads the empty record to three characters only after the patterns have run,
    // so its letters are still b, z, n and l.
    tewl_test::expect_cases(cases);
}

// Integer operands give integer results while they fit in 32 bits; beyond that the result must
// become a real and not wrap. 2147483647 + 1 therefore prints as 2.14748e+09 and stays greater
// than 2147483647, and -2147483648 * -1 must stay positive.
TEST(TewlExpressions, Arithmetic) {
    // Printing shows which kind of number a result is: 1000000 is an integer and prints its
    // digits, while 1e6 is a real and goes through OFMT as 1e+06. Text converts in two ways: "1.5"
    // is wholly a number and gives 1.5, but the trailing blank in "1.5 " leaves only the leading
    // integer 1, just as "3x" gives 3.
    const Case cases[] = {
        {"integer results", "BEGIN { print 1000*1000, 7%3, -7%3, 7/2, 6/3, 2^10 }",
         "1000000 1 -1 3.5 2 1024\n"},
        {"overflow falls back to reals", "BEGIN { x = 2147483647 + 1; print (x > 2147483647), x; print (-2147483648 * -1 > 0) }",
         "1 2.14748e+09\n1\n"},
        // Constants and variables holding a number are read directly; the
        // others are converted.
        {"operands of every kind", "BEGIN { i = 3; r = 0.5; s = \"2\"; t = \"1.5\"; "
         "print i + r, r + i, i * s, t * i, s - r, i % 2, r * 2, i / 2, 2147483647 + i }",
         "3.5 3.5 6 4.5 1.5 1 1 1.5 2.14748e+09\n"},
        // length(...) gives its number to arithmetic without a value.
        {"length as an operand", "function f() { $3 = \"zz\"; return \"abcdef\" } { for (i = NF; i > 0; i--) "
         "n += length($i); print n, length($0) * 1.5, length() + length($1), length(a) - 1, length($0) / 2, "
         "length(s = \"abcd\") + length(s), length(f()) % length($0), 2 ^ length($2), -length($1) }",
         "9 16.5 14 -1 5.5 8 6 32 -3\n", "abc defgh 1\n"},
        // length($0) reads the record's length at once: after a field or the
        // record is assigned it is the new record's.
        {"length of a record assigned or rebuilt",
         "{ $3 = \"zz\"; a = length($0); $0 = \"q\"; b = length($0); $5 = \"e\"; "
         "print a, b, length($0) + 0, length, length(); if (length($0) == 6) print \"six\" }",
         "12 1 6 6 6\nsix\n", "abc defgh 1\n"},
        {"length of fields numbered by variables", "{ i = 5; j = -1; k = 2.5; "
         "print length($i) + 0, length($j) + 0, length($k) + 0, NF; if (length($k) > 4) print \"k\" }",
         "0 0 5 3\nk\n", "abc defgh 1\n"},
        {"real modulus", "BEGIN { print 7.5 % 2, -7.5 % 2 }", "1.5 -1.5\n"},
        {"strings as numbers", "BEGIN { print \"1.5 \" + 0, \"1.5\" + 0, \"3x\" + 1, \" 12\" + 0 }", "1 1.5 4 12\n"},
        {"division by zero", "BEGIN { x = 0; print 1 / x }", "", "", {},
         "tewl: line 0 (BEGIN): division (/ or %) by zero\n", 1},
        {"integer modulus by zero", "BEGIN { x = 0\nprint 1 % x }", "", "", {},
         "tewl: line 1 (BEGIN): division (/ or %) by zero\n", 1},
        {"exclusive or truncates", "BEGIN { print 1 ^^ 3, 5 ^^ 1.9 }", "2 4\n"},
        {"power is right associative", "BEGIN { print 2^3^2, -2^2 }", "512 -4\n"},
        {"unary minus and plus", "BEGIN { x = \"3\"; print -x, +x, - -x }", "-3 3 3\n"},
        {"OFMT applies to reals only", "BEGIN { OFMT = \"%.2f\"; print 3.14159, 3, 1e6 }", "3.14 3 1000000.00\n"},
        {"big numbers print through OFMT", "BEGIN { print 1e6, 1000000, 10/4, 0.1 + 0.2 }", "1e+06 1000000 2.5 0.3\n"},
    };
    // The rebuilt-record case relies on fields being joined again before the length is read: "abc
    // defgh zz" has 12 characters, "q" has 1, and setting $5 on that one-field record adds four
    // separators and "e", giving 6. A real field number is truncated, so $2.5 is $2 with length 5,
    // and reading $5 or $-1 gives length 0 without changing NF, which stays 3.
    tewl_test::expect_cases(cases);
}

// Truth is decided in two different ways. The operators &&, || and ! take the integer value of an
// operand, so "abc" and "0.5" both count as 0, while an if on the same strings finds them true
// because they are not empty.
TEST(TewlExpressions, LogicalAndConditional) {
    // The short-circuit case counts calls in n: f must not run after 0 && or 1 ||, so n + 0 prints
    // 0. In the last case a test with in leaves "x" absent, whereas the bare statement a["x"]
    // creates the element.
    const Case cases[] = {
        {"logical operators use the integer value", "BEGIN { print (\"abc\" && 1), !\"abc\", (\"0.5\" || 0) }", "0 1 0\n"},
        {"conditions use the truth of strings", "BEGIN { if (\"abc\") print \"yes\"; if (\"0.5\") print \"half\" }",
         "yes\nhalf\n"},
        {"short circuit", "function f() { n++; return 1 } BEGIN { x = 0 && f(); y = 1 || f(); print n + 0 }", "0\n"},
        {"conditional expression", "BEGIN { x = 5; print (x > 3 ? \"big\" : \"small\"), (x < 3 ? 1 : 2) }", "big 2\n"},
        {"in does not create", "BEGIN { print (\"x\" in a); print length(a) ; a[\"x\"]; print (\"x\" in a) }",
         "0\n0\n1\n"},
    };
    tewl_test::expect_cases(cases);
}

// Evaluation order and the number of evaluations are visible to programs, so they are pinned here.
// In a[i] = i++ the source runs first, yields 1 and leaves i at 2, so the element set is a[2]. A
// compound assignment evaluates its subscript twice, and a post-increment of an element three
// times, which a faster path may shorten only where the subscript has no side effects.
TEST(TewlExpressions, AssignmentAndIncrement) {
    // The value of a post-increment depends on what is stored. A variable holding the real 2.5
    // yields 2.5, but an element or a string holding 2.5 yields the truncated 2; all three are
    // left at 3.5. The compound chain runs 10, 15, 12, 24, 6, 2, 8.
    const Case cases[] = {
        {"source before subscript", "BEGIN { i = 1; a[i] = i++; for (k in a) print k, a[k] }", "2 1\n"},
        {"post-increment of a real variable", "BEGIN { x = 2.5; print x++, x }", "2.5 3.5\n"},
        {"post-increment of an element truncates", "BEGIN { a[1] = 2.5; print a[1]++, a[1] }", "2 3.5\n"},
        {"post-increment of a string", "BEGIN { s = \"2.5\"; print s++, s }", "2 3.5\n"},
        {"compound assignments", "BEGIN { x = 10; x += 5; x -= 3; x *= 2; x /= 4; x %= 4; x ^= 3; print x; y = 6; y ^^= 3; print y }",
         "8\n5\n"},
        {"compound subscript evaluated twice", "BEGIN { i = 0; a[i++] += 2; print i }", "2\n"},
        {"substr, toupper and tolower compared as text with constants and variables",
         "function f() { x = \"zz\"; return 1 } BEGIN { x = 10; s = \"9abc\"; print (substr(s, 1, 1) < x), (x < substr(s, 1, 1)),"
         " (substr(s, 2) == \"abc\"), (toupper(substr(s, 2, 1)) == \"A\"), (tolower(\"ABC\") != \"abc\"), (\"b\" >= substr(s, 3, 1));"
         " print (x < substr(\"q\", f())), x, (substr(s, 1, 1) == 9) }",
         "0 1 1 1 0 1\n1 zz 1\n"},
        {"post-increment subscript evaluated three times", "function f() { n++; return \"k\" } BEGIN { a[f()]++; print n, a[\"k\"] }",
         "3 1\n"},
        {"post-increment of elements named by built-ins that only compute",
         "BEGIN { s = \"abca\"; for (i = 1; i <= length(s); i++) { c[substr(s, i, 1)]++; d[toupper(substr(s, i, 1)) i % 2]++ }"
         " print c[\"a\"], c[\"b\"], d[\"A1\"], d[\"A0\"], d[\"B0\"] }",
         "2 1 1 1 1\n"},
        {"pre-increment", "BEGIN { x = 1; print ++x, --x, x }", "2 1 1\n"},
        {"assignment is an lvalue chain", "BEGIN { a = b = c = 4; print a b c }", "444\n"},
        {"growing a string keeps earlier text", "BEGIN { for (i = 0; i < 1000; i++) s = s \"ab\"; print length(s), substr(s, 1995) }",
         "2000 ababab\n"},
        {"self append with side effects", "BEGIN { s = \"a\"; s = s (s = \"b\"); print s }", "bb\n"},
    };
    // In x < substr("q", f()) the left side must be read before f changes x: "10" sorts below "q"
    // and gives 1, whereas the new "zz" would give 0. Self append goes the other way, since
    // concatenation evaluates its right operand first: s is already "b" when the left side is
    // read, hence "bb".
    tewl_test::expect_cases(cases);
}

// The functions print a letter as they run, so the output records the order of evaluation ahead of
// the result. Concatenation runs f before g yet still joins the texts as GF; addition runs its
// left operand first.
TEST(TewlExpressions, ConcatenationAndMatching) {
    // A backslash in a dynamic pattern passes through three readers: four in the C++ source become
    // two in the program's string, then one in the expression, where it makes the dot literal. The
    // chain of numbers joins "1", "2.5", "1e+06", "" and "3" without separators.
    const Case cases[] = {
        {"right operand first", "function f() { printf \"f\"; return \"F\" } function g() { printf \"g\"; return \"G\" } BEGIN { print g() f() }",
         "fgGF\n"},
        {"arithmetic left first", "function f() { printf \"f\"; return 1 } function g() { printf \"g\"; return 2 } BEGIN { print f() + g() }",
         "fg3\n"},
        {"numbers in a chain", "BEGIN { x = 1; y = 2.5; print x y 1e6 \"\" 3 }", "12.51e+063\n"},
        {"concatenation is a string", "BEGIN { x = 5 \"\"; print (x < 10) }", "0\n"},
        {"match operators", "BEGIN { print (\"abc\" ~ /b/), (\"abc\" !~ /b/), (\"abc\" ~ \"^a\"), (\"a.c\" ~ \"a\\\\.c\") }",
         "1 0 1 1\n"},
        {"regular expression as a pattern", "/b+/ { n++ } END { print n }", "2\n", "abb\nc\nb\n"},
        {"dynamic expression error", "BEGIN { r = \"(\"; print (\"x\" ~ r) }", "", "", {},
         "tewl: line 0 (BEGIN): syntax error \"( ) inbalance\" in /(/\n\n", 1},
        {"number matched against number", "BEGIN { print (12 ~ 1), (12 ~ 3) }", "1 0\n"},
    };
    // The faulty pattern sits in a variable, so it is rejected only when the match is evaluated,
    // as a run-time error with no output. Its expected text ends in two newlines, and both belong
    // to the message.
    tewl_test::expect_cases(cases);
}

// Each message gives a program line counted from 0, then BEGIN or the current NR in parentheses.
TEST(TewlExpressions, Diagnostics) {
    // The first use of a name settles whether it is an array or a scalar: x = 1 makes the later
    // x[1] an error, and a[1] = 1 does the same to a + 1.
    const Case cases[] = {
        {"array as scalar", "BEGIN { a[1] = 1; print a + 1 }", "", "", {},
         "tewl: line 0 (BEGIN): array \"a\" cannot be used as a scalar\n", 1},
        {"scalar as array", "BEGIN { x = 1; x[1] = 2 }", "", "", {},
         "tewl: line 0 (BEGIN): scalar \"x\" cannot be used as array\n", 1},
        {"run-time error shows NR", "{ print 1 % 0 }", "", "a\nb\n", {},
         "tewl: line 0 (NR=1): division (/ or %) by zero\n", 1},
    };
    // The input of the last case has two records but only NR=1 is reported, which shows that the
    // first run-time error ends the run.
    tewl_test::expect_cases(cases);
}

} // namespace
