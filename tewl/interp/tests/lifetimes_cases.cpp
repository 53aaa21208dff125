// What an operator holds stays alive while it is used: an operand's value
// while the other operand runs a function that deletes or changes it, the
// stream of a print while its arguments close it, OFS while an item
// assigns it, the elements of an array that asort's comparison function
// adds to.  The sanitizer build runs these cases too.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

TEST(TewlLifetimes, OperandsKeepTheirValues) {
    const Case cases[] = {
        {"comparison whose right operand deletes the array", "function f() { delete a; return 1 } BEGIN { a[1] = 1; print (a[1] == f()) }",
         "1\n"},
        {"comparison whose right operand splits into the array",
         "function f() { split(\"q r\", a); return 1 } BEGIN { a[1] = 1; print (a[1] == f()) }", "1\n"},
        {"match whose pattern deletes the subject's array",
         "function f() { delete a; return \"x\" } BEGIN { a[\"k\"] = \"x\"; print (a[\"k\"] ~ f()) }", "1\n"},
        // A deleted element is kept for a while for whoever still reads it;
        // a hundred more deletes are longer than that while.
        {"comparison whose right operand deletes the element and a hundred more",
         "function f(  i) { delete a[1]; for (i = 2; i <= 101; i++) delete a[i]; return 1 } "
         "BEGIN { for (i = 1; i <= 101; i++) a[i] = 1; print (a[1] == f()) }", "1\n"},
        {"comparison whose right operand assigns the left variable a long text",
         "function f() { x = sprintf(\"%600s\", \"\"); return 1 } BEGIN { x = 1; print (x == f()), length(x) }", "1 600\n"},
        {"assignment whose destination subscript deletes the source element",
         "function d() { delete A[1]; return \"k\" } BEGIN { A[1] = \"value\"; B[d()] = A[1]; for (k in B) print k, B[k] }",
         "k value\n"},
        {"assignment whose field number deletes the source element",
         "function d() { delete A[1]; return 2 } BEGIN { A[1] = \"value\" } { $(d()) = A[1]; print }", "a value\n",
         "a b\n"},
        {"elements read on the right do not disturb the left", "BEGIN { a[1] = 5; print (a[1] == b[a[1]] + 5), (5 in b) }",
         "1 1\n"},
    };
    tewl_test::expect_cases(cases);
}

// A concatenation whose leftmost operand is a call adds the rest of the
// chain to the new text the call returned; any other text it returned
// (a constant, a variable, a parameter) stays as it was.
TEST(TewlLifetimes, ConcatenationOntoACallsValue) {
    const Case cases[] = {
        {"string reversal by recursion over a long text",
         "function rev(s) { return length(s) <= 1 ? s : rev(substr(s, 2)) substr(s, 1, 1) } "
         "BEGIN { s = sprintf(\"%300s\", \"\"); gsub(/ /, \"ab\", s); s = s \"c\"; r = rev(s); "
         "print length(r), substr(r, 1, 5), substr(r, 598) }",
         "601 cbaba baba\n"},
        {"a returned constant is not changed",
         "function k() { return \"constant text longer than the short room\" } "
         "BEGIN { a = k() \"-1\"; b = k() \"-2\"; print a; print b; print k() }",
         "constant text longer than the short room-1\nconstant text longer than the short room-2\n"
         "constant text longer than the short room\n"},
        {"a returned variable is not changed",
         "function g() { return v } BEGIN { v = sprintf(\"%40s\", \"v\"); x = g() \"x\"; y = g() \"y\"; "
         "print length(v), length(x), length(y), substr(y, 40) }",
         "40 41 41 vy\n"},
        {"a returned parameter grows, its argument stays",
         "function id(p) { return p } BEGIN { v = sprintf(\"%35s\", \"old\"); w = id(v) \"+\" id(v); "
         "print length(v), length(w), substr(w, 33, 5) }",
         "35 71 old+ \n"},
        {"a short value grown past its room, then kept",
         "function w(n) { return n ? w(n - 1) \"abcdefgh\" : \"\" } BEGIN { a = w(3); b = w(6); print a; print b }",
         "abcdefghabcdefghabcdefgh\nabcdefghabcdefghabcdefghabcdefghabcdefghabcdefgh\n"},
        {"a field returned", "function f() { return $2 } { x = f() \"!\" f() \"?\"; print x, $0 }",
         "bb!bb? aa bb\n", "aa bb\n"},
        {"a number returned", "function n() { return 12.5 } BEGIN { print n() \"x\", n() + 1 }", "12.5x 13.5\n"},
    };
    tewl_test::expect_cases(cases);
}

// f(substr(s, m)) with s a parameter or a constant: the binding shares the
// tail of s's text.  The callee changing its own copy, the caller changing
// s after the call, and the shared text passed on or returned through
// several calls all leave each value as it was.
TEST(TewlLifetimes, ArgumentSharingItsCallersText) {
    const Case cases[] = {
        {"the callee changes its copy in every way",
         "function c(t,  u) { sub(/a/, \"A\", t); u = t; gsub(/ /, \"_\", t); t = t \"!\"; return u \"|\" t } "
         "function f(s) { return c(substr(s, 30)) \"/\" s } BEGIN { print f(sprintf(\"%40s\", \"abcdef\")) }",
         "     Abcdef|_____Abcdef!/                                  abcdef\n"},
        {"the caller changes its text after the call",
         "function tail(t) { return t } function f(s,  r) { r = tail(substr(s, 35)); s = sprintf(\"%50s\", \"z\"); "
         "return r } BEGIN { print f(sprintf(\"%40s\", \"abcdef\")) }",
         "abcdef\n"},
        {"returned through two calls and out of the lender",
         "function b(u) { return u } function a(t) { return b(t) } function f(s) { return a(substr(s, 36)) } "
         "BEGIN { x = f(sprintf(\"%40s\", \"abcdef\")); y = sprintf(\"%60s\", \"\"); print x }",
         "bcdef\n"},
        {"a later argument reassigns the subject",
         "function g(a, b) { return a \"|\" b } function f(s) { return g(substr(s, 35), s = \"new\") } "
         "BEGIN { print f(sprintf(\"%40s\", \"abcdef\")) }",
         "abcdef|new\n"},
        {"stored into a global before the caller changes its text",
         "function keep(t) { g = t } function f(s) { keep(substr(s, 36)); s = sprintf(\"%45s\", \"q\"); return g } "
         "BEGIN { print f(sprintf(\"%40s\", \"abcdef\")) }",
         "bcdef\n"},
        {"a constant's tail changed by the callee",
         "function c(t) { sub(/n/, \"N\", t); return t } BEGIN { for (i = 0; i < 2; i++) print c(substr(\"constant\", 3)) }",
         "Nstant\nNstant\n"},
        {"a number's text is not shared", "function c(t) { return t \"!\" } function f(n) { return c(substr(n, 2)) } "
                                           "BEGIN { print f(12345), f(2.5) }",
         "2345! .5!\n"},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlLifetimes, PrintKeepsItsStreamAndSeparator) {
    const Case cases[] = {
        // The print's stream was opened before its items ran: it takes the
        // line, then the close takes effect.
        {"print to a file one of its items closes",
         "function f() { close(\"o.tmp\"); print \"zzz\" > \"p.tmp\"; return \"x\" } "
         "BEGIN { print \"a\" > \"o.tmp\"; print f(), \"y\" > \"o.tmp\" }",
         "", "", {}, "", 0, {}, {{"o.tmp", "a\nx y\n"}, {"p.tmp", "zzz\n"}}},
        {"printf to a file one of its arguments closes",
         "function f() { close(\"o.tmp\"); return \"x\" } BEGIN { print \"a\" > \"o.tmp\"; printf \"%s %s\\n\", f(), \"y\" > \"o.tmp\" }",
         "", "", {}, "", 0, {}, {{"o.tmp", "a\nx y\n"}}},
        {"print to a command one of its items closes", "function f() { close(\"cat\"); return \"x\" } BEGIN { print f(), \"y\" | \"cat\" }",
         "x y\n"},
        {"print to /dev/stdout one of its items closes",
         "function f() { close(\"/dev/stdout\"); return \"x\" } BEGIN { print \"a\" > \"/dev/stdout\"; print f(), \"y\" > \"/dev/stdout\" }",
         "a\nx y\n"},
        {"a file reopened after the close starts again",
         "function f() { close(\"o.tmp\"); print \"new\" > \"o.tmp\"; return \"x\" } BEGIN { print \"a\" > \"o.tmp\"; print f() > \"o.tmp\" }",
         "", "", {}, "", 0, {}, {{"o.tmp", "new\n"}}},
        {"OFS assigned by an item", "function f() { OFS = \"-\"; return 1 } BEGIN { OFS = \"===\"; print \"a\", f(), \"b\"; print \"c\", \"d\" }",
         "a===1===b\nc-d\n"},
        {"OFS made a number by an item", "function f() { OFS = 5; return 1 } BEGIN { OFS = \"===\"; print \"a\", f(), \"b\" }",
         "a===1===b\n"},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlLifetimes, AsortComparisonThatGrowsTheArray) {
    const Case cases[] = {
        {"an added element stays in the array",
         "function c(a, i, j) { A[9] = \"x\"; return a[i] > a[j] } "
         "BEGIN { A[2] = 2; A[3] = 3; asort(A, \"c\"); for (k in A) printf \"%s \", k; delete A; for (k in A) n++; delete A[9]; print n + 0 }",
         "2 3 9 0\n"},
        {"added in a loop", "function c(a, i, j) { A[++n + 10] = n; return a[i] > a[j] } "
         "BEGIN { for (r = 0; r < 50; r++) { delete A; A[1] = 1; A[2] = 2; A[3] = 3; asort(A, \"c\"); m = 0; for (k in A) m++; "
         "delete A; for (k in A) m = -1 }; print (m > 3) }", "1\n"},
    };
    tewl_test::expect_cases(cases);
}

} // namespace
