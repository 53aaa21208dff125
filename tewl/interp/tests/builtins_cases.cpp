// The built-in functions: argument counts, conversions, results at the
// edges, substitution, split (with a regular-expression separator), asort,
// rand/srand and the math-error line.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

TEST(TewlBuiltins, Strings) {
    const Case cases[] = {
        {"length", "{ print length(), length($2), length(12345678901), length }", "7 3 11 7\n", "abc def\n"},
        {"length in END", "END { print length($0), NF }", "0 2\n", "a b\n"},
        {"index", "BEGIN { print index(\"abc\", \"\"), index(\"\", \"a\"), index(\"abcabc\", \"ca\"), index(12345, 3) }",
         "1 0 3 3\n"},
        {"substr edges", "BEGIN { print substr(\"hello\", 0) \"|\" substr(\"hello\", 2, 100) \"|\" substr(\"hello\", 6) \"|\" substr(\"hello\", 2, -1) \"|\" substr(\"hello\", 0, 2) \"|\" substr(\"hello\", 1.9, 2) }",
         "hello|ello||ello|he|he\n"},
        // substr's text used without a value (concatenation, printf, length,
        // case mapping): a tail in place, any other piece copied, arguments
        // that run substr themselves or change the subject.
        {"substr pieces in every use", "function g() { return length(substr(\"xyz\", 1, 2)) } { s = $0; printf \"%-4s|%3s|\", substr($2, 1, 2), substr($1, 2); print substr(s, 1, g()) substr(s, g()), length(substr($0, 3)), toupper(substr($2, 2)), substr(s, (s = \"q\") ? 1 : 1, 3), substr(12345, 2, 3) substr(7.5, 2) }",
         "ab  | bc|abbc ab 4 B abc 234.5\n", "abc ab\n"},
        // Long enough for the eight-byte runs: the bytes next to each
        // letter range and bytes of 128 and above stay as they are.
        {"case mapping of every kind of byte", "{ print toupper($0); print tolower($0) }",
         "@AZ[`AZ{ HELLO, WORLD! \311T\351 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
         "@az[`az{ hello, world! \311t\351 abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\n",
         "@AZ[`az{ Hello, World! \311t\351 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz\n"},
        {"toupper and tolower", "BEGIN { print toupper(\"abc1\\351\"), tolower(\"AB\") } { print toupper() }",
         "ABC1\351 ab\nXY\n", "xy\n"},
        // Case mapping used as a text (concatenation, printf, length), of a
        // mapping, of a piece of substr, and as a value.
        {"case mapping in every use", "{ printf \"%-4s|\", toupper($2); print toupper(tolower($0)) tolower($1), length(toupper()), toupper(substr($0, 3)) tolower(substr($1, 1, 2)); s = tolower($0); print s }",
         "XY  |AB XYab 5  XYab\nab xy\n", "aB xY\n"},
        {"ord", "BEGIN { print ord(\"A\"), ord(\"\"), ord(\"\\351\") }", "65 0 -23\n"},
        {"sprintf", "BEGIN { s = sprintf(\"%03d-%s\", 7, \"x\"); print s, length(s) }", "007-x 5\n"},
        {"sprintf result is a string", "BEGIN { s = sprintf(\"%d\", 5); print (s < 10) }", "0\n"},
        {"wrong number of arguments", "BEGIN { print substr(\"a\") }", "", "", {},
         "tewl: line 0 (BEGIN): wrong number of arguments to function \"substr\"\n", 1},
        {"sprintf without arguments", "BEGIN { x = sprintf() }", "", "", {},
         "tewl: line 0 (BEGIN): wrong number of arguments to function \"sprintf\"\n", 1},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlBuiltins, Split) {
    const Case cases[] = {
        {"blanks", "BEGIN { n = split(\"a b  c\", arr); print n, arr[3] }", "3 c\n"},
        {"blanks: fields around eight bytes, control characters and a NUL inside them", "BEGIN { s = \"abcdefgh\" sprintf(\"%c\", 1) \"ij klmnopq\\r rstuvwxyzabcdefg\\th\\n1234567 12345678 123456789 \" sprintf(\"%c\", 0) \"x\"; n = split(s, a); for (i = 1; i <= n; i++) printf \"%d \", length(a[i]); print n }",
         "11 8 16 1 7 8 9 2 8\n"},
        {"character keeps empty fields", "BEGIN { n = split(\",a,\", arr, \",\"); print n, \"[\" arr[1] \"]\" arr[2] \"[\" arr[3] \"]\" }",
         "3 []a[]\n"},
        {"empty string clears the array", "BEGIN { arr[9] = 1; print split(\"\", arr); n = 0; for (k in arr) n++; print n }",
         "0\n0\n"},
        {"elements are plain strings", "BEGIN { split(\"9\", arr); print (arr[1] < 10) }", "0\n"},
        {"FS keeps its value", "BEGIN { split(\"a:b\", arr, \":\"); print FS \"|\" } { print $2 }", " |\nb\n", "a b\n"},
        {"regular-expression literal separates at its matches", "BEGIN { n = split(\"a1b22c\", q, /[0-9]+/); print n, q[1], q[2], q[3] }",
         "3 a b c\n"},
        {"regular-expression literal comma", "BEGIN { n = split(\"x,y,z\", q, /,/); print n, q[3] }", "3 z\n"},
        {"string of two characters is an expression", "BEGIN { n = split(\"a--b-c\", q, \"-+\"); print n, q[2] }", "3 b\n"},
        // A separator other than a string constant is copied before the
        // array is emptied: an element of the array itself, a number.
        {"separator taken from the array being split", "BEGIN { a[1] = \"--\"; n = split(\"x--y--z\", a, a[1]); print n, a[1], a[3] }",
         "3 x z\n"},
        {"separator from a variable and a number", "BEGIN { s = \":\"; print split(\"p:q\", a, s), a[2], split(\"x1y1z\", b, 1), b[3] }",
         "2 q 3 z\n"},
        // Splitting into an array again gives what deleting every element
        // and creating them anew gives: list order, chain order, leftovers.
        {"split again: newest element first", "BEGIN { split(\"a b c d e\", a); split(\"x y z\", b); split(\"1 2 3 4 5 6 7\", a); for (k in a) printf \"%s=%s \", k, a[k]; split(\"q r\", a); for (k in a) printf \"%s=%s \", k, a[k]; print (3 in a) }",
         "7=7 6=6 5=5 4=4 3=3 2=2 1=1 2=r 1=q 0\n"},
        {"split again: elements at the head of their chains", "BEGIN { split(\"a b\", a); zs = 1; split(\"c d\", a); for (k in SYMTAB) if (k == \"zs\" || k == \"a[1\") printf \"%s \", k; print \"\" }",
         "a[1 zs \n"},
        {"split again after other subscripts", "BEGIN { split(\"a b c\", a); a[9] = 1; split(\"p q r s\", a); for (k in a) printf \"%s=%s \", k, a[k]; print (9 in a) }",
         "4=s 3=r 2=q 1=p 0\n"},
        {"split again inside a walk of the array ends the walk", "BEGIN { split(\"a b c\", a); for (k in a) { print k; split(\"x y\", a) }; for (k in a) print k, a[k] }",
         "3\n2 y\n1 x\n"},
        {"split again after asort", "function after(arr, i, j) { return arr[i] > arr[j] } BEGIN { split(\"5 3 9 1\", a); asort(a, \"after\"); split(\"4 4 4\", a); for (k in a) printf \"%s=%s \", k, a[k]; print \"\" }",
         "3=4 2=4 1=4 \n"},
        // Splitting the same array again with nothing entered or removed in
        // between leaves the elements in place; growing and shrinking must
        // still give the chain order (a[12, a[21 and a__ share a bucket)
        // and list of delete-then-create, and a symbol entered in between
        // sends the elements to the head of their chains again.
        {"split again and again: growing and shrinking", "BEGIN { a__ = 1; split(\"a b c d e f g h i j k l m n o p q r s t u v\", a); split(\"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22\", a); split(\"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\", a); split(\"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23\", a); for (k in SYMTAB) if (k ~ /^a(\\[(12|21)|__)$/) printf \"%s \", k; for (k in a) n++; print n, a[23], (24 in a), (16 in a) }",
         "a[21 a[12 a__ 23 23 0 1\n"},
        {"split again after a symbol was entered", "BEGIN { split(\"a b\", a); SYMTAB[\"b[0\"] = 1; split(\"c d\", a); for (k in SYMTAB) if (k == \"a[1\" || k == \"b[0\") printf \"%s \", k; print \"\" }",
         "a[1 b[0 \n"},
        {"split again to nothing and back", "BEGIN { split(\"a b c\", a); split(\"\", a); for (k in a) print k; split(\"c\", a); split(\"d e\", a); for (k in a) printf \"%s=%s \", k, a[k]; print \"\" }",
         "2=e 1=d \n"},
        {"split again inside a walk of SYMTAB", "BEGIN { split(\"a b c d\", a); split(\"x y\", a); for (k in SYMTAB) if (k ~ /^a\\[/) { print k; split(\"p q r\", a) } for (k in a) printf \"%s=%s \", k, a[k]; print \"\" }",
         "a[1\na[2\na[3\n3=r 2=q 1=p \n"},
        // A local array shares element names with an outer call's local
        // array of the same name: the outer element that splitting meets
        // stays on the outer list (taking it over again made a cycle).
        {"split into a local array named like an outer one", "function g(   a) { split(\"p q r s\", a); SYMTAB[\"v\" ++n] = 1; split(\"t u v w\", a); return a[3] } function f(   a) { a[3] = \"outer\"; r = g(); for (k in a) printf \"%s=%s \", k, a[k]; print r } BEGIN { f(); f() }",
         "3=v v\n3=v v\n"},
        // Each element receives fields of 0 to 20 bytes in turn, longer and
        // shorter than the text it holds, also after it was left out.
        {"split again: fields of every length into the same elements", "BEGIN { for (n = 0; n <= 20; n++) { t = \"\"; for (i = 0; i < n; i++) t = t sprintf(\"%c\", 97 + (i + n) % 26); w[n] = t }; for (r = 0; r < 42; r++) { m = 14 + r % 8; s = w[r % 21]; for (n = 1; n < m; n++) s = s \",\" w[(n + r) % 21]; if (split(s, a, \",\") != m || (m + 1) in a) bad++; for (n = 1; n <= m; n++) if (a[n] != w[(n - 1 + r) % 21]) bad++ }; print bad + 0, length(a[1]) }",
         "0 20\n"},
        {"split into SYMTAB sets variables", "BEGIN { n = split(\"p q\", SYMTAB); print n, SYMTAB[\"1\"] SYMTAB[\"2\"] }", "2 pq\n"},
        {"split into a parameter's array", "function f(arr) { return split(\"p q\", arr) } BEGIN { print f(w), w[2] }", "2 q\n"},
        {"second argument not an array", "BEGIN { x = 1; split(\"a\", x) }", "", "", {},
         "tewl: line 0 (BEGIN): second parameter to \"split\" must be an array\n", 1},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlBuiltins, Substitution) {
    const Case cases[] = {
        {"sub with the match", "BEGIN { x = \"foo\"; print sub(/o/, \"[&]\", x), x }", "1 f[o]o\n"},
        {"escaped ampersand", "BEGIN { x = \"a\"; sub(/a/, \"\\\\&\", x); print x }", "&\n"},
        {"group references", "BEGIN { s = \"ab\"; r = \"\\\\2\\\\1\"; gsub(/(a)(b)/, r, s); print s }", "ba\n"},
        {"empty matches", "BEGIN { t = \"abc\"; gsub(/x*/, \"-\", t); u = \"abc\"; gsub(/b*/, \"-\", u); print t, u }",
         "-a-b-c- -a--c-\n"},
        {"no match still stores a string", "BEGIN { n = 5; print sub(/z/, \"y\", n), n, (n < 10) }", "0 5 0\n"},
        {"gsub on a field rebuilds the record", "BEGIN { OFS = \"-\" } { gsub(/b/, \"B\", $2); print }", "a-BBB-c\n",
         "a bbb c\n"},
        {"gsub on the record", "{ print gsub(/o/, \"0\"), $0, $2 }", "3 f00 b0b b0b\n", "foo bob\n"},
        {"anchored gsub replaces once", "{ gsub(/^x/, \"y\"); print }", "yxx\n", "xxx\n"},
        {"dynamic pattern", "BEGIN { p = \"[0-9]+\"; s = \"a12b3\"; gsub(p, \"#\", s); print s }", "a#b#\n"},
        // Plain text replaced by text of its own length is overwritten in
        // a copy of the subject; any other length or template goes through
        // the general loop: both must agree.
        {"same-length and other replacements", "{ s = t = u = v = $0; gsub(/ab/, \"xy\", s); gsub(/ab/, \"xyz\", t); sub(/ab/, \"xy\", u); gsub(/ab/, \"&\", v); print s, t, u, v }",
         "xycxy xyzcxyz xycab abcab\n", "abcab\n"},
        {"a NUL inside the record is kept", "{ n = gsub(/a/, \"X\"); print n, $0 }", std::string("2 X\0b X\n", 8),
         std::string("a\0b a\n", 6)},
        {"more than 32767 replacements are counted", "BEGIN { while (length(s) < 40000) s = s \"  \"; n = gsub(/ /, \"ab\", s); t = \"x\"; gsub(/x/, \"y\", t); print n, length(s), t }",
         "40000 80000 y\n"},
        // The template is taken before the target is evaluated: a number's
        // text and a variable the target changes.
        {"template taken before the target", "BEGIN { x = 12; gsub(/1/, 3 + 4, x); r = \"1\"; a[\"z\"] = \"xax\"; gsub(/a/, r, a[r = \"z\"]); print x, a[\"z\"] }",
         "72 x1x\n"},
        // Storing into $(f()) evaluates f again, which substitutes too.
        {"a target that runs another substitution", "function f() { s = \"qqq\"; gsub(/q/, \"long replacement\", s); return 2 } { gsub(/a/, \"A\", $(f())); print; print s }",
         "x bAb\nlong replacementlong replacementlong replacement\n", "x bab\n"},
        {"target must be an lvalue", "BEGIN { sub(/a/, \"b\", \"abc\") }", "", "", {},
         "tewl: line 0 (BEGIN): lvalue required in assignment\n", 1},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlBuiltins, MatchAndNumbers) {
    const Case cases[] = {
        {"match sets RSTART and RLENGTH", "BEGIN { print match(\"foobar\", /o+/), RSTART, RLENGTH; print match(\"x\", /y/), RSTART, RLENGTH }",
         "2 2 2\n0 0 0\n"},
        {"match on records, fields, numbers and an expression in a variable",
         "{ n = match($0, /W[0-9]+/); m = match($2, \"[0-9]+\"); print n, RSTART, RLENGTH, m, substr($0, n + 1, 3) + 1 } "
         "END { re = \"3+\"; print match(12333, re), RLENGTH, match(12333, /x|$/), RLENGTH, match(\"\", /^/), RLENGTH }",
         "4 2 4 2 124\n0 0 0 0 1\n3 3 6 0 1 0\n", "ab W1234x q77\nnothing\n"},
        {"substr, tolower and toupper as numbers", "{ print substr($0, 2, 3) * 2, tolower($2) + 0, toupper($1) + 1.5 }",
         "468 0.5 1235.5\n", "1234 0.5\n"},
        {"int truncates", "BEGIN { print int(-3.9), int(\"3.9e2\"), int(7) } { print int() }", "-3 3 7\n42\n",
         "42.7\n"},
        {"math functions", "BEGIN { printf \"%.4f %.4f %.4f %.4f %.4f %.4f\\n\", exp(1), log(10), sqrt(2), sin(1), cos(1), atan2(1, 2) }",
         "2.7183 2.3026 1.4142 0.8415 0.5403 0.4636\n"},
        {"srand returns the previous seed", "BEGIN { print srand(5), srand(7), srand() }", "0 5 7\n"},
        {"rand repeats after srand", "BEGIN { srand(3); a = rand(); srand(3); b = rand(); print (a == b), (a < 1), (a * 32768 == int(a * 32768)) }",
         "1 1 1\n"},
        {"first rand value", "BEGIN { printf \"%.10f\\n\", rand() }", "0.5138549805\n"},
        {"log(0) reports and goes on", "BEGIN { x = log(0); print \"on\" }", "on\n", "", {},
         "tewl: Singularity error in function log(0) at NR=0\n"},
        {"math errors of each kind", "{ x = log(-1); x = sqrt(-1); x = exp(1000); x = exp(-1000); x = 0 ^ -1 }", "", "a\n",
         {}, "tewl: Domain error in function log(-1) at NR=1\ntewl: Domain error in function sqrt(-1) at NR=1\n"
             "tewl: Overflow error in function exp(1000) at NR=1\ntewl: Underflow error in function exp(-1000) at NR=1\n"
             "tewl: Singularity error in function pow(0) at NR=1\n"},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlBuiltins, AsortAndClose) {
    const Case cases[] = {
        {"asort orders the element list",
         "function cmp(arr, i, j) { return arr[i] > arr[j] } BEGIN { a[\"x\"] = 3; a[\"y\"] = 1; a[\"z\"] = 2; asort(a, \"cmp\"); for (k in a) printf \"%s%s \", k, a[k]; print \"\" }",
         "y1 z2 x3 \n"},
        {"asort of a non-array", "BEGIN { x = 1; asort(x, \"f\") }", "", "", {},
         "tewl: line 0 (BEGIN): asort function requires an array\n", 1},
        {"asort with a non-function", "BEGIN { a[1]; asort(a, \"nope\") }", "", "", {},
         "tewl: line 0 (BEGIN): asort: nope is not a function\n\n", 1},
        {"close returns 0", "BEGIN { print \"x\" > \"f\"; print close(\"f\") }", "0\n"},
    };
    tewl_test::expect_cases(cases);
}

} // namespace
