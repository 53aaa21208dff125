// Statements, patterns and user functions: the pattern-action runner,
// ranges, loops, for-in, delete, next, exit, calls with their bindings and
// the nesting limit.
#include <cstdio>
#include <iterator>

#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

// A pattern and a condition judge the same string differently: as a pattern "0.5" is cut to the
// integer 0 and fails, while in an if it counts as true because it is not empty. A range tests its
// end on the record that opened it, so "ab" opens and closes /a/,/b/ at record 1; record 3 opens
// it again, record 5 closes it, and record 6 stays out.
TEST(TewlStatements, Patterns) {
    // Columns run: case name, program text, expected output, input records. In the getline case
    // the order of items matters. Record 1 is rewritten to "p q" before s takes $1 and NF, giving
    // "p2". At record 2 getline replaces "b" with "c" and moves NR to 3, so s gains "c1" and "b"
    // is lost. The items then see "d" and "e", which leaves n at 4 for five input lines.
    const Case cases[] = {
        {"string pattern uses the integer value", "\"0.5\" { print \"no\" } { if (\"0.5\") print \"yes\" }", "yes\n",
         "x\n"},
        {"range on one record", "/a/,/b/ { print NR \": \" $0 }", "1: ab\n3: a\n4: x\n5: b\n",
         "ab\nx\na\nx\nb\nx\n"},
        {"pattern without action prints", "NR == 2", "two\n", "one\ntwo\nthree\n"},
        {"BEGIN and END only once", "BEGIN { print \"b\" } END { print \"e\", NR } { n++ }", "b\ne 2\n", "1\n2\n"},
        {"break outside a loop ends the record's items", "{ print \"first\"; break } { print \"second\" }",
         "first\nfirst\n", "1\n2\n"},
        {"record is empty in END, fields kept", "END { print length($0), NF, $2 }", "0 2 b\n", "a b\n"},
        // An action that is one expression runs without the statement
        // dispatch: as a step, an assignment, a getline, an empty action.
        {"actions of one expression beside empty ones",
         "NR == 1 { $0 = \"p q\" } { n++ } NR == 2 { getline } { s = s $1 NF } { } NR == 4 { t = \"u\" \"v\" } "
         "END { print n, s, t }",
         "4 p2c1d1e1 uv\n", "a\nb\nc\nd\ne\n"},
        // A record visits only the items that are neither BEGIN nor END.
        {"items of every kind interleaved keep their order",
         "BEGIN { print \"b1\" } /a/ { print \"m1\", $0 } END { print \"e1\" } NR == 2, NR == 3 { print \"r\", NR } "
         "BEGIN { print \"b2\" } { if (NR == 3) next; print \"m3\", NR } END { print \"e2\", NR }",
         "b1\nb2\nm1 a\nm3 1\nr 2\nm3 2\nr 3\ne1\ne2 3\n", "a\nb\nc\n"},
    };
    // In the interleaved case record 3 prints "r 3" but no "m3 3", because next leaves the item
    // before its print. NR is still 3 in END, after the input has run out.
    tewl_test::expect_cases(cases);
}

// Order is part of what these cases check: for-in goes from the newest element to the oldest, so a
// program that prints its keys has a fixed expected output. The loop body may delete the current
// element and others too; with keys 0 to 4, deleting a[k] and a[k - 1] on each pass must end
// normally and leave nothing behind.
TEST(TewlStatements, Loops) {
    // Rows for a run that stops carry more columns: after the input come an empty brace, the
    // expected error text and the exit status, and last, where needed, files given as name and
    // contents. SYMTAB names an array element by the array's name, an open bracket and the
    // subscript, with no closing bracket, so b[1] is listed as "b[1". Storing through SYMTAB into
    // a function's name stops the run, whether the value comes from an assignment or from getline,
    // so the print after it gives nothing.
    const Case cases[] = {
        {"while, do, for", "BEGIN { while (i < 3) i++; do j++; while (j < 0); for (k = 0; k < 4; k++) ; print i, j, k }",
         "3 1 4\n"},
        {"break and continue", "BEGIN { for (i = 0; i < 10; i++) { if (i == 2) continue; if (i == 5) break; s = s i }; print s }",
         "0134\n"},
        {"for-in visits the newest element first", "BEGIN { a[1]; a[2]; a[3]; for (k in a) printf \"%s \", k; print \"\" }",
         "3 2 1 \n"},
        {"for-in may delete any element", "BEGIN { for (i = 0; i < 5; i++) a[i]; for (k in a) { delete a[k]; delete a[k - 1] } ; n = 0; for (k in a) n++; print n }",
         "0\n"},
        {"for-in over a non-array", "BEGIN { x = 1; for (k in x) print k; print \"done\" }", "done\n"},
        {"SYMTAB lists assigned variables", "BEGIN { SYMTAB[\"zz\"] = 5; print zz; b[1] = 2; for (k in SYMTAB) if (k == \"zz\" || k ~ /^b\\[/) print \"sym\", k }",
         "5\nsym b[1\nsym zz\n"},
        {"SYMTAB takes one index", "BEGIN { SYMTAB[1, 2] = 3 }", "", "", {},
         "tewl: line 0 (BEGIN): SYMTAB must have exactly one index\n", 1},
        {"SYMTAB does not store into a built-in function", "BEGIN { getline SYMTAB[\"length\"] < \"in\"; print length(\"ab\") }",
         "", "", {}, "tewl: line 0 (BEGIN): function \"length\" cannot be used as a variable\n", 1, {{"in", "x\n"}}},
        {"SYMTAB does not store into a user function", "function f() { return 1 } BEGIN { SYMTAB[\"f\"] = 2; print f() }",
         "", "", {}, "tewl: line 0 (BEGIN): function \"f\" cannot be used as a variable\n", 1},
    };
    tewl_test::expect_cases(cases);
}

// Deleting something that is not there is harmless, be it a missing element or a variable that was
// never assigned, but a variable already holding a scalar stops the run. After a whole array is
// deleted its name still works as an array, which a[3] = 1 checks.
TEST(TewlStatements, Delete) {
    // The counting loops set n to 0 first, so that an empty array prints 0 and not an empty
    // string.
    const Case cases[] = {
        {"delete a missing element", "BEGIN { a[1] = 1; delete a[\"x\"]; n = 0; for (k in a) n++; print n }", "1\n"},
        {"delete a whole array", "BEGIN { a[1]; a[2]; delete a; n = 0; for (k in a) n++; print n; a[3] = 1; print a[3] }",
         "0\n1\n"},
        {"delete on a never-assigned variable", "BEGIN { delete x; print \"ok\" }", "ok\n"},
        {"delete on a scalar", "BEGIN { x = 1; delete x }", "", "", {},
         "tewl: line 0 (BEGIN): may delete only array element or array\n", 1},
        {"loop deleting each element", "BEGIN { a[1]; a[2]; for (k in a) delete a[k]; n = 0; for (k in a) n++; print n }",
         "0\n"},
    };
    tewl_test::expect_cases(cases);
}

// Elements with integer subscripts are also found by number, without
// their names; every other way of reaching an element (a string
// subscript, in, SYMTAB, delete, split, a function's local array named
// like a global one) must meet the same element, created either way.
TEST(TewlStatements, ElementsByNumberAndByName) {
    // Subscripts meet by their text form. d[2.0] is d[2] and d[-0] is d[0], but d[1e6] and
    // d[1000000] are different elements, hence the empty text before the bar. A deleted element
    // that is made again counts as new and does not get its old place back: r loses 3 and 4,
    // SYMTAB makes 3 again, the bare mention r[4] makes 4, and for-in gives 4 3 5 2 1 0. Reading a
    // missing element also creates it, while "in" does not.
    const Case cases[] = {
        {"made by number, reached by name", "BEGIN { a[1] = \"x\"; print a[\"1\"], (\"1\" in a), SYMTAB[\"a[1\"]; delete a[\"1\"]; print (1 in a), (\"1\" in a) }",
         "x 1 x\n0 0\n"},
        {"made by name, reached by number", "BEGIN { b[\"7\"] = \"s\"; print b[7], (7 in b); delete b[7]; print (\"7\" in b), (7 in b) }",
         "s 1\n0 0\n"},
        {"made through SYMTAB before the array", "BEGIN { SYMTAB[\"c[2\"] = 5; print c[2], (2 in c); for (k in c) print \"key\", k }",
         "5 1\nkey 2\n"},
        {"a local array named like a global one", "function f(   p) { p[1] = \"l\"; p[2] = \"l2\"; return p[1] p[2] } BEGIN { p[1] = \"g\"; print f(), p[1], (2 in p) }",
         "ll2 l 0\n"},
        {"a local array meets a global element made by name", "function h(   p) { p[3] = \"h\"; return (3 in p) } BEGIN { p[\"3\"] = \"gs\"; print h(), p[3]; delete p[3]; print (3 in p), h() }",
         "1 h\n0 1\n"},
        {"recursion with local arrays", "function g(n,   q) { q[1] = n; if (n > 0) g(n - 1); return q[1] } BEGIN { print g(3) }", "0\n"},
        {"whole reals, negatives and other numbers", "BEGIN { d[2.0] = \"two\"; d[-1] = \"m\"; d[0.5] = \"h\"; d[1e6] = \"big\"; d[-0] = \"z\"; print d[2], d[\"-1\"], d[\"0.5\"], d[1000000] \"|\" d[0] }",
         "two m h |z\n"},
        {"split shrinks, then a new element", "BEGIN { split(\"a b c d e\", e); print e[5], (5 in e); split(\"x y\", e); print (5 in e), e[2], (3 in e); e[3] = \"new\"; for (k in e) printf \"%s \", k; print \"\" }",
         "e 1\n0 y 0\n3 2 1 \n"},
        {"delete the array, then elements again", "BEGIN { for (i = 0; i < 100; i++) z[i] = i; delete z; print (5 in z); z[5] = 1; print (5 in z), (6 in z) }",
         "0\n1 0\n"},
        {"every other element deleted", "BEGIN { for (i = 0; i < 50; i++) w[i] = i; for (i = 0; i < 50; i += 2) delete w[i]; n = 0; for (k in w) n += k % 2; print n, (48 in w), (49 in w) }",
         "25 0 1\n"},
        {"deleted elements are absent by number, by name and in SYMTAB, then made again",
         "BEGIN { for (i = 0; i < 6; i++) r[i] = i; delete r[3]; delete r[4]; n = 0; for (k in SYMTAB) if (k ~ /^r\\[/) n++; print n, (3 in r), (\"4\" in r); SYMTAB[\"r[3\"] = 7; print (3 in r), r[3]; r[4]; for (k in r) printf \"%s \", k; print \"\" }",
         "4 0 0\n1 7\n4 3 5 2 1 0 \n"},
        {"a local array meets a deleted global element", "function f(   p) { p[2] = \"l\"; return (2 in p) p[2] } BEGIN { p[2] = \"g\"; delete p[2]; print f(), (2 in p); p[2] = \"h\"; print f(), p[2], (2 in p) }",
         "1l 0\n1l l 1\n"},
        {"split shrinks, then grows again", "BEGIN { split(\"a b c d eeeee\", e); split(\"x\", e); print (5 in e), SYMTAB[\"e[4\"] \"|\"; split(\"p q r s t\", e); print e[5], e[4]; for (k in e) printf \"%s \", k; print \"\" }",
         "0 |\nt s\n5 4 3 2 1 \n"},
        {"rounds of creating and deleting", "BEGIN { for (r = 0; r < 3; r++) { for (i = 0; i < 40; i++) a[i] = r \"-\" i; for (i = 0; i < 40; i += 2) delete a[i]; for (i = 1; i < 40; i += 2) delete a[i] }; a[7] = \"x\"; n = 0; for (k in a) n++; print n, a[7], (8 in a), (\"7\" in a) }",
         "1 x 0 1\n"},
        {"deleted elements given up for new symbols, then made again", "BEGIN { for (i = 0; i < 20; i++) a[i] = i; for (i = 0; i < 20; i++) delete a[i]; for (i = 0; i < 12; i++) b[\"k\" i] = i; for (i = 0; i < 20; i++) if (i in a) print \"bad\"; a[3] = 1; a[15] = 2; a[19] = 3; for (k in a) printf \"%s \", k; n = 0; for (k in SYMTAB) if (k ~ /^a\\[/) n++; print n }",
         "19 15 3 3\n"},
        {"deleted, then made by name and reached by number", "BEGIN { for (i = 0; i < 5; i++) d[i] = i; for (i = 0; i < 5; i++) delete d[i]; d[\"3\"] = \"s\"; d[3.0] = d[3.0] \"t\"; print d[3], (2 in d); delete d; print (3 in d); d[3] = 1; print d[3] }",
         "st 0\n0\n1\n"},
        {"a constant subscript after deletes, splits and in local arrays",
         "function f(   loc) { loc[\"k\"]++; return loc[\"k\"] } function g(arr) { arr[\"k\"]++ }"
         " BEGIN { for (i = 0; i < 3; i++) { t[\"k\"]++; print t[\"k\"], f() }; delete t[\"k\"]; print (\"k\" in t), t[\"k\"] \"|\";"
         " t[\"k\"] = 5; split(\"a b\", t); print (\"k\" in t), t[\"k\"] \"|\"; g(t); g(u); print t[\"k\"], u[\"k\"], SYMTAB[\"t[k\"] }",
         "1 1\n2 1\n3 1\n0 |\n0 |\n1 1 1\n"},
        {"one-byte subscripts across arrays, deletes and local arrays",
         "function f(s,   loc, i) { for (i = 1; i <= length(s); i++) loc[substr(s, i, 1)]++; return loc[\"a\"] }"
         " BEGIN { s = \"abcab\"; for (i = 1; i <= 5; i++) { x[substr(s, i, 1)]++; y[substr(s, i, 1)] = i }"
         " print x[\"a\"], y[\"a\"], x[\"b\"], y[\"b\"], f(s), f(\"aa\"); delete x[\"a\"]; print (\"a\" in x), x[\"a\"] \"|\", y[\"a\"];"
         " split(\"q\", y); print (\"a\" in y), y[1], SYMTAB[\"x[b\"] }",
         "2 4 2 5 2 2\n0 | 4\n0 q 2\n"},
        {"scattered large subscripts", "BEGIN { s[100000] = 1; s[0] = 2; for (i = 1; i < 40; i++) s[i * 1000] = i; print s[100000], s[0], s[39000], (40000 in s) }",
         "1 2 39 0\n"},
    };
    // The local array cases expect results that lexical scoping would not give. If the global p[1]
    // exists, f's store into its local p[1] changes it, so p[1] prints "l" and not "g"; p[2],
    // which had no global element, is gone after the call. Nested calls meet in the same way: g(3)
    // stores 3 in q[1], the inner calls store 2, 1 and 0 there, and the outer call returns 0.
    tewl_test::expect_cases(cases);
}

// Both statements must get out from any depth. A next inside a function drops the calls and
// half-built expressions around it: for record 1, print NR f() writes nothing, not even the "1"
// already evaluated. In the skip() case depth++ is not reached for record 2, so record 3 prints 1
// and not 2.
TEST(TewlStatements, NextAndExit) {
    // An exit in BEGIN or in a record's action still runs END, and an END without an exit of its
    // own keeps the status already set. An exit inside END stops there, so "not" is not printed.
    // The status is taken modulo 256: 300 - 256 = 44.
    const Case cases[] = {
        {"next skips the rest", "NR == 2 { next } { print }", "a\nc\n", "a\nb\nc\n"},
        {"next inside a function", "function skip() { next } NR == 2 { skip() } { print NR, depth++ }", "1 0\n3 1\n",
         "a\nb\nc\n"},
        {"next inside a pending concatenation", "function f() { if (NR == 1) next; return \"x\" } { print NR f() }",
         "2x\n", "a\nb\n"},
        {"next in BEGIN", "BEGIN { next }", "", "", {}, "tewl: line 0 (BEGIN): inappropriate use of \"next\"\n", 1},
        {"exit runs END", "{ exit 3 } END { print \"end\" }", "end\n", "a\n", {}, "", 3},
        {"exit in END ends at once", "END { print \"e\"; exit 4; print \"not\" }", "e\n", "", {}, "", 4},
        {"exit in BEGIN runs END", "BEGIN { exit 2 } END { print \"end\" }", "end\n", "", {}, "", 2},
        {"exit status keeps its low 8 bits", "BEGIN { exit 300 }", "", "", {}, "", 44},
        {"exit inside a function", "function f() { exit 5 } BEGIN { f() } END { print \"end\" }", "end\n", "", {}, "", 5},
    };
    tewl_test::expect_cases(cases);
}

// A scalar argument is taken when its turn comes, so in g(q, q = "new") the first formal keeps
// "old" although the second argument changes q. A variable that was never assigned stays tied to
// its formal instead: p[1] = 7 in the callee turns the caller's q into an array, while p = 7
// leaves q unset. Arguments beyond the formals are not evaluated, so g() prints nothing.
TEST(TewlStatements, Functions) {
    // In the case with seventy formals an unset p70 counts as 0. wide(0, 1) gives 1, wide(1, 1)
    // gives 1 + 1 = 2 and wide(2, 1) gives 2 + 1 = 3, so wide(3), whose own p2 is unset, gives 3.
    // wide(2, 5) gives 2 + 5 = 7. A binding lost during the inner call would change one of these
    // sums.
    const Case cases[] = {
        {"falling off the end returns 0", "function f() { } BEGIN { print f() }", "0\n"},
        {"blanks between a defined name and its parameters", "function f (a, b) { return a b }\n"
         "func g\t() { return 7 }\nBEGIN { print f(1, 2), g() }", "12 7\n"},
        {"a blank between a defined function's name and its arguments", "function f(x) { return x * 2 } BEGIN { print f (2) }",
         "4\n"},
        {"scalars by value, arrays by reference",
         "function f(s, a) { s = 5; a[\"k\"] = 1 } BEGIN { t = 1; f(t, arr); print t, arr[\"k\"] }", "1 1\n"},
        {"unused variable becomes an array", "function f(p) { p[1] = 7 } BEGIN { f(q); print q[1] }", "7\n"},
        {"scalar assignment leaves the caller alone", "function f(p) { p = 7 } BEGIN { f(q); print q \"|\" }", "|\n"},
        {"extra arguments are not evaluated", "function f(a) { return a } function g() { print \"called\" } BEGIN { print f(1, g()) }",
         "1\n"},
        {"arguments see the caller's parameters", "function f(a, b, d) { if (d) return a \"-\" b; return f(b, a, 1) } BEGIN { print f(\"x\", \"y\") }",
         "y-x\n"},
        {"recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } BEGIN { print fib(20) }", "6765\n"},
        {"local array starts empty", "function f(x, loc) { loc[x] = 1; n = 0; for (k in loc) n++; return n } BEGIN { print f(1), f(2) }",
         "1 1\n"},
        {"return outside a function", "BEGIN { return 1 }", "", "", {},
         "tewl: line 0 (BEGIN): return outside of a function\n", 1},
        {"call of a variable", "BEGIN { x = 1; x() }", "", "", {},
         "tewl: line 0 (BEGIN): variable \"x\" cannot be used as a function\n", 1},
        // Bindings of calls made while arguments are evaluated, of calls with
        // more formals than come in one go, and of parameters read as numbers.
        {"calls inside arguments keep the outer call's bindings",
         "function f(a, b, c) { return a \"(\" b \")\" c } function g(n) { return n ? f(n, g(n - 1), n * 10) : \"z\" } "
         "BEGIN { print g(3) }", "3(2(1(z)10)20)30\n"},
        {"seventy formals, recursion and a call in an argument",
         "function wide(p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16, p17, p18, p19, p20, p21, p22, p23, p24, p25, p26, p27, p28, p29, p30, p31, p32, p33, p34, p35, p36, p37, p38, p39, p40, p41, p42, p43, p44, p45, p46, p47, p48, p49, p50, p51, p52, p53, p54, p55, p56, p57, p58, p59, p60, p61, p62, p63, p64, p65, p66, p67, p68, p69, p70) { if (p1 > 0) return wide(p1 - 1, wide(0, p70 + 1)) + p70 + p2; return p70 + p2 } "
         "BEGIN { print wide(3), wide(2, 5) }", "3 7\n"},
        {"parameters of every kind in arithmetic",
         "function f(n, s, u) { return (n - 1) \" \" (s - 1) \" \" (u - 1) \" \" (n / 4) } BEGIN { print f(3, \"2.5\") }",
         "2 1.5 -1 0.75\n"},
        {"a parameter bound to an array in arithmetic",
         "function f(a) { return a - 1 } BEGIN { x[1]; f(x) }", "", "", {},
         "tewl: line 0 (BEGIN): array \"a\" cannot be used as a scalar\n", 1},
        // A call's value reaches its caller without a copy where it can: a
        // number read at once, a local's text handed over, a callee's
        // value passed on; strings given as arguments are shared with
        // constants and callers' parameters.  None of it may show.
        {"values of calls where they are used",
         "function n(x) { return x * 2 } function s(x,   t) { t = x \"-\"; return t } function g() { return gl } "
         "function c(x) { return n(x) } BEGIN { gl = \"G\"; print n(2) + n(3), (n(2) < n(3)), (s(1) s(2)), (s(\"b\") < s(\"a\")); "
         "if (n(0)) print \"no\"; y = g(); gl = \"H\"; print y, g(), c(4), n(n(1)), s(s(\"q\")); z = n(1.5); print z, z + 1 }",
         "10 1 1-2- 0\nG H 8 4 q--\n3 4\n"},
        {"strings given as arguments stay what they were",
         "function h(s, n) { if (n) return h(s, n - 1); s = s \"x\"; return s } function f(s) { s = s \"!\"; return s } "
         "function g(a, b) { return a b } function p(q) { return g(q, q = \"new\") } "
         "BEGIN { print h(\"a\", 3), h(\"a\", 1), h(\"a\", 0); t = \"ab\"; print f(t \"c\"), f(t), t, f(substr(t, 2)); print p(\"old\"), p(t) }",
         "ax ax ax\nabc! ab! ab b!\noldnew abnew\n"},
        {"a returned local's text and numbers that look like strings",
         "function r(   t) { t = \"text\" NR; return t } function f(x) { return x } "
         "BEGIN { a = r(); b = r(); print a b, length(r() r()) } { print f($1) == 10, f($1) \"\", f($1) + 1 }",
         "text0text0 10\n1 10.0 11\n", "10.0\n"},
        // A function's statements run in the call itself up to a return or
        // an if's chosen branch of one statement; the rest as anywhere.
        {"ifs and returns in a function's body",
         "function sign(x) { if (x < 0) return -1; else if (x == 0) return 0; else return 1 } "
         "function f(x,   y) { if (x) { y = 1; y++ } if (!x) y = 5; else y += 10; if (x > 5) return; return y } "
         "function g(x) { if (x) break; return 7 } function h() { while (1) { if (k++ > 2) return k } } "
         "BEGIN { print sign(-5), sign(0), sign(7), f(1), f(0), f(6) \"|\", g(1), g(0), h() }",
         "-1 0 1 12 5 0| 0 7 4\n"},
        {"new texts for a parameter", "function f(s) { s = s \"x\"; s = toupper(s); s = s s; return s } BEGIN { print f(\"ab\"), f() }",
         "ABXABX XX\n"},
        {"next from an if in a function", "function f() { if ($1 == \"b\") next; return $1 } { print f() } { x = f() \"!\"; print x }",
         "a\na!\nc\nc!\n", "a\nb\nc\n"},
        {"29999 nested calls", "function f(n) { return n ? 1 + f(n - 1) : 0 } BEGIN { print f(29999) }", "29999\n"},
        {"nesting limit", "function deep(n) { return deep(n + 1) } BEGIN { deep(0) }", "", "", {},
         "tewl: line 0 (BEGIN): function \"deep\" nesting level > 30000\n", 1},
        // The calls still active when the run stops hold their locals to the end.
        {"nesting limit with locals", "function deep(n,   text, arr) { text = n \"\"; arr[n] = text; return deep(n + 1) } "
         "BEGIN { deep(0) }", "", "", {}, "tewl: line 0 (BEGIN): function \"deep\" nesting level > 30000\n", 1},
    };
    // A call without a returned value yields 0, also after a bare return (f(6)) or a break outside
    // a loop (g(1)). The limit is tested from both sides: f(29999) has the calls for 29999 down to
    // 0 active at once, which is exactly 30000 levels and allowed, while deep goes one level
    // further and stops. A change to how calls nest must keep both results.
    tewl_test::expect_cases(cases);
}

// A parameter whose variable becomes an array (through the parameter, a
// callee's parameter or the variable itself) is that array from then on,
// in each place as the array itself: an operand the evaluator evaluates
// stops the run, a conversion or copy reads the never-assigned value.
TEST(TewlStatements, ParametersThatBecomeArrays) {
    // The message names the formal, not the caller's variable x, so f's formal must be called a in
    // each route for this one text to fit.
    const std::string stops = "tewl: line 0 (BEGIN): array \"a\" cannot be used as a scalar\n";
    // The uses with output show what the unset value gives where the array is merely converted or
    // copied: it equals both 0 and "", has length 0, and prints as nothing under %s and as 0 under
    // %d.
    const struct {
        const char *use;   // a statement on `a` after it became an array
        const char *output;   // empty: the run stops with the message
    } uses[] = {
        {"print a - 1", ""},
        {"print -a", ""},
        {"if (a) print 1", ""},
        {"while (a) break", ""},
        {"print (a ? 1 : 2)", ""},
        {"print !a", ""},
        {"print a && 1", ""},
        {"print a", ""},
        {"a", ""},
        {"a++", ""},
        {"print substr(a, 1)", ""},
        {"return a", ""},
        {"y = a; print \"[\" y \"]\"", "[]\n"},
        {"print (a == 0), (a == \"\"), (a < 1)", "1 1 1\n"},
        {"print a \"|\" length(a) \"|\" a ^ 2", "|0|0\n"},
        {"printf \"%s|%d\\n\", a, a", "|0\n"},
        {"print a ~ /x/, index(a, \"\")", "0 1\n"},
    };
    // How `a` becomes an array inside f(x), x never assigned before.
    const char *routes[] = {
        "function f(a) { a[1] = 1; %s }",                      // through the parameter
        "function g(b) { b[1] = 1 } function f(a) { g(a); %s }",   // through a callee's
        "function f(a) { x[1] = 1; %s }",                      // the variable itself
        "function f(a) { split(\"p q\", a); %s }",            // split into it
    };
    // The 4 routes times 17 uses make 68 cases, so a new use is checked against each way of
    // becoming an array without further work.
    std::vector<Case> cases;
    for (const char *route : routes)
        for (const auto &use : uses) {
            // snprintf cuts a longer text without any sign here, so a new route and use must
            // together stay below 300 characters, or the program under test would be a broken one.
            char program[300];
            // The route is the format and may hold a single %s and no other percent sign. The use
            // goes in as an argument, so the %s and %d of its own printf statement reach the
            // program unchanged.
            std::snprintf(program, sizeof program, route, use.use);
            // x is first mentioned as the argument of this call, so it is still unassigned when f
            // starts and can become an array.
            std::string text = std::string(program) + " BEGIN { f(x) }";
            // An empty expected output doubles as the mark for a run that stops. A use that runs
            // through but prints nothing therefore cannot go in this table.
            bool ok = *use.output;
            // The program text serves as the case's name as well, which keeps the generated cases
            // apart.
            cases.push_back({text, text, use.output, "", {}, ok ? "" : stops, ok ? 0 : 1});
        }
    // These need their own functions or results and do not fit the grid. In the second one c is
    // global and goes on counting: the first call finds one element and returns 1, the second
    // finds one and returns 2. If the local array had kept the element of the first call, the
    // second result would be 3. Where an argument is already bound, mk() turns x into an array
    // while the second argument is evaluated, and the first formal must follow it.
    const Case others[] = {
        // A local passed down to be made an array there is the caller's array.
        {"a local made an array by a callee", "function g(b) { b[1] = 1 } function f(n, a) { g(a); return a + 1 } BEGIN { f() }",
         "", "", {}, stops, 1},
        {"a local made an array by a callee is an array", "function g(b) { b[n] = 1 } function f(n, a) { g(a); for (k in a) c++; return c } "
         "BEGIN { n = 1; print f(); n = 2; print f() }", "1\n2\n"},
        // Deeper: every parameter that stands for the variable.
        {"both callers' parameters", "function g(b) { b[1] = 1; return b - 1 } function f(a) { return g(a) } BEGIN { f(x) }",
         "", "", {}, "tewl: line 0 (BEGIN): array \"b\" cannot be used as a scalar\n", 1},
        {"an argument already bound", "function h(p, q) { return p \"|\" q } function mk() { x[1] = 1; return \"m\" } "
         "BEGIN { print h(x, mk()) }", "|m\n"},
        {"an argument already bound, in arithmetic", "function h(a, q) { return a - 1 } function mk() { x[1] = 1; return 2 } "
         "BEGIN { print h(x, mk()) }", "", "", {}, stops, 1},
        // Assigning a new text to it stops the run too, also when the call
        // that made it an array lies in the text's own operands.
        {"a new text for it", "function f(a) { a[1] = 1; a = \"x\" \"y\" } BEGIN { f(x) }", "", "", {}, stops, 1},
        {"a new text whose operand makes it an array", "function g(b) { b[1] = 1; return \"z\" } "
         "function f(a) { a = \"a\" g(a); return 1 } BEGIN { f(x) }", "", "", {}, stops, 1},
        // A parameter that was given a value of its own stays that value.
        {"a parameter with a value of its own", "function f(a) { a = 5; x[1] = 1; return a - 1 } BEGIN { print f(x), (1 in x) }",
         "4 1\n"},
        {"afterwards the parameter is a scalar again", "function f(a) { a[1] = 1 } function g(a) { return a + 1 } "
         "BEGIN { f(x); print g(y) }", "1\n"},
    };
    // Appending them to the grid puts both sets through the same two runs below.
    cases.insert(cases.end(), std::begin(others), std::end(others));
    // Each case runs under both program names with the same expected output, message and status,
    // so an expectation added here has to hold for tewl and for tewl-small.
    for (const Case &c : cases)
        for (const char *program : {"tewl", "tewl-small"})
            harness::expect_case(tewl_test::to_program_case(c, program));
}

} // namespace
