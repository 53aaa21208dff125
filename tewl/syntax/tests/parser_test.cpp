// Trees the parser builds, the diagnostics it gives, and its limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tewl/syntax/tests/front_fixture.h"

using namespace front_test;

namespace {

// The tree of `program`, followed by " #n" when n main items were counted,
// or the diagnostic when it is rejected.
std::string parsed(const char *program) {
    bool failed;
    std::string error = parse_text(program, failed);
    // Unlike lex, this adds no prefix: the tables hold the diagnostic exactly as it was printed.
    if (failed)
        return error;
    std::string text = tree_text(program_tree);
    // A count of zero is left out, so "BEGIN { }" gives no suffix. BEGIN items are not counted but
    // END items are: "BEGIN { a } { b } END { c }" ends in " #2".
    if (main_item_count)
        text += " #" + std::to_string(main_item_count);
    return text;
}

// The error table uses this type too; there `tree` holds the expected diagnostic.
struct tree_case {
    const char *program;
    const char *tree;
};

// An absent part is written "-" when another part follows it and is dropped at the end, as in
// PACT(-,x) and PACT(BEGIN). A pattern without an action gets PRINT. IN holds the array first in
// an expression ("b in c" is IN(c,b)) but second in a for loop. "x += 1" and "++x" both become
// ASSIGN(x,ADD(x,1)), while "x++" keeps its own POSTINC. IF always carries an ELSE node, with or
// without an else branch. A loop that only deletes a[k] for its own k and a shrinks to DELETE(a);
// another array or a second subscript keeps the FORIN.
const tree_case tree_cases[] = {
    // Items and patterns.
    {"", "-"},
    {"# only a comment\n\n", "-"},
    {"BEGIN { }", "PACT(BEGIN)"},
    {"BEGIN", "PACT(BEGIN,PRINT)"},
    {"BEGIN\n{ x }", "LIST(PACT(BEGIN,PRINT),PACT(-,x)) #1"},
    {"NR == 1", "PACT(EQ(NR,1),PRINT) #1"},
    {"END { print }", "PACT(END,PRINT) #1"},
    {"/a/, /b/ { n++ }", "PACT(LIST(REGEX,REGEX),POSTINC(n)) #1"},
    {"BEGIN { a } { b } END { c }", "LIST(PACT(BEGIN,a),LIST(PACT(-,b),PACT(END,c))) #2"},
    {";;x;;", "PACT(x,PRINT) #1"},
    // Statement lists become one right-nested chain.
    {"{ a; { b; c } d }", "PACT(-,LIST(a,LIST(b,LIST(c,d)))) #1"},
    {"{ a\n b\n c }", "PACT(-,LIST(a,LIST(b,c))) #1"},
    {"{ if (x) { a; b } else { c; d } }",
     "PACT(-,IF(x,ELSE(LIST(a,b),LIST(c,d)))) #1"},
    {"{ while (x) { a; b; c } }", "PACT(-,WHILE(x,LIST(a,LIST(b,c)))) #1"},
    // Precedence and associativity.
    {"a ~ b == c", "PACT(MATCH(a,EQ(b,c)),PRINT) #1"},
    {"!a ~ b", "PACT(MATCH(NOT(a),b),PRINT) #1"},
    {"-x ^ 2", "PACT(SUB(0,POW(x,2)),PRINT) #1"},
    {"2 ^ 3 ^ 2", "PACT(POW(2,POW(3,2)),PRINT) #1"},
    {"2 ** 3", "PACT(POW(2,3),PRINT) #1"},
    {"a < b < c", "PACT(LT(LT(a,b),c),PRINT) #1"},
    {"a b < c", "PACT(LT(CONCAT(a,b),c),PRINT) #1"},
    {"a + b c * d", "PACT(CONCAT(ADD(a,b),MUL(c,d)),PRINT) #1"},
    {"a ^^ b && c", "PACT(AND(XOR(a,b),c),PRINT) #1"},
    {"a || b && c", "PACT(OR(a,AND(b,c)),PRINT) #1"},
    {"a && b in c", "PACT(AND(a,IN(c,b)),PRINT) #1"},
    {"(a, b) in c", "PACT(IN(c,LIST(a,b)),PRINT) #1"},
    {"a ? b : c ? d : e", "PACT(COND(a,COLON(b,COND(c,COLON(d,e)))),PRINT) #1"},
    {"{ a = b = c }", "PACT(-,ASSIGN(a,ASSIGN(b,c))) #1"},
    {"{ a = \"cmd\" | getline }", "PACT(-,GETLINE(-,PIPEIN(ASSIGN(a,\"cmd\")))) #1"},
    {"{ \"cmd\" | getline x }", "PACT(-,GETLINE(x,PIPEIN(\"cmd\"))) #1"},
    {"{ getline }", "PACT(-,GETLINE) #1"},
    {"{ getline x < \"f\" }", "PACT(-,GETLINE(x,LT(\"f\"))) #1"},
    {"{ getline < \"f\" > 0 }", "PACT(-,GT(GETLINE(-,LT(\"f\")),0)) #1"},
    {"{ $i++ }", "PACT(-,POSTINC(FIELD(i))) #1"},
    {"{ $x[1] = 2 }", "PACT(-,ASSIGN(FIELD(INDEX(x,1)),2)) #1"},
    {"{ $(i + 1) }", "PACT(-,FIELD(ADD(i,1))) #1"},
    {"{ $NF-1 }", "PACT(-,SUB(FIELD(NF),1)) #1"},
    // Assignments, increments, unary operators.
    {"{ x += 1 }", "PACT(-,ASSIGN(x,ADD(x,1))) #1"},
    {"{ x ^^= 1; x **= 2; x %= 3 }",
     "PACT(-,LIST(ASSIGN(x,XOR(x,1)),LIST(ASSIGN(x,POW(x,2)),ASSIGN(x,MOD(x,3))))) #1"},
    {"{ a[i++] += 2 }", "PACT(-,ASSIGN(INDEX(a,POSTINC(i)),ADD(INDEX(a,POSTINC(i)),2))) #1"},
    {"{ ++x; --y; x--; }",
     "PACT(-,LIST(ASSIGN(x,ADD(x,1)),LIST(ASSIGN(y,SUB(y,1)),POSTDEC(x)))) #1"},
    {"{ x = +\"abc\" }", "PACT(-,ASSIGN(x,\"abc\")) #1"},
    {"{ x = -y }", "PACT(-,ASSIGN(x,SUB(0,y))) #1"},
    {"{ x = (y) }", "PACT(-,ASSIGN(x,y)) #1"},
    {"{ print 1 ++x }", "PACT(-,PRINT(CONCAT(1,ASSIGN(x,ADD(x,1))))) #1"},
    {"{ x++ y }", "PACT(-,CONCAT(POSTINC(x),y)) #1"},
    {"{ a[1, 2] = 3 }", "PACT(-,ASSIGN(INDEX(a,LIST(1,2)),3)) #1"},
    // Calls.
    {"{ f(x) }", "PACT(-,CALL(f,x)) #1"},
    {"{ f (x) }", "PACT(-,CONCAT(f,x)) #1"},
    {"{ f(a, b)(c) }", "PACT(-,CONCAT(CALL(f,LIST(a,b)),c)) #1"},
    {"{ x = length }", "PACT(-,ASSIGN(x,BUILTIN(length))) #1"},
    {"{ n = split(s, a, /=/) }", "PACT(-,ASSIGN(n,BUILTIN(split,LIST(s,LIST(a,REGEX))))) #1"},
    {"{ x = substr(s, 2) }", "PACT(-,ASSIGN(x,BUILTIN(substr,LIST(s,2)))) #1"},
    {"{ x = f() }", "PACT(-,ASSIGN(x,CALL(f))) #1"},
    // Regular expressions and the "/=" rule.
    {"x !~ /=/", "PACT(NOMATCH(x,REGEX),PRINT) #1"},
    {"{ print (/=/) }", "PACT(-,PRINT(REGEX)) #1"},
    {"/=/", "PACT(REGEX,PRINT) #1"},
    {"{ x /= 2 }", "PACT(-,ASSIGN(x,DIV(x,2))) #1"},
    {"{ x = a / b / c }", "PACT(-,ASSIGN(x,DIV(DIV(a,b),c))) #1"},
    // Newlines after a parenthesised expression end the statement.
    {"{ x = (y)\nz = 1 }", "PACT(-,LIST(ASSIGN(x,y),ASSIGN(z,1))) #1"},
    {"{ if (x)\ny = 1 }", "PACT(-,IF(x,ELSE(ASSIGN(y,1)))) #1"},
    {"{ x = f(y)\nz }", "PACT(-,LIST(ASSIGN(x,CALL(f,y)),z)) #1"},
    // Statements.
    {"{ if (c) x = 1; else x = 2 }", "PACT(-,IF(c,ELSE(ASSIGN(x,1),ASSIGN(x,2)))) #1"},
    {"{ if (c) { x = 1 } else { x = 2 } }", "PACT(-,IF(c,ELSE(ASSIGN(x,1),ASSIGN(x,2)))) #1"},
    {"{ if (a) if (b) x; else y }", "PACT(-,IF(a,ELSE(IF(b,ELSE(x,y))))) #1"},
    {"{ do x++; while (x < 3) }", "PACT(-,DO(LT(x,3),POSTINC(x))) #1"},
    {"{ for (i = 0; i < n; i++) s += i }",
     "PACT(-,FOR(LIST(ASSIGN(i,0),LIST(LT(i,n),POSTINC(i))),ASSIGN(s,ADD(s,i)))) #1"},
    {"{ for (;;) break }", "PACT(-,FOR(LIST(-,LIST),BREAK)) #1"},
    {"{ for (k in a) print k }", "PACT(-,FORIN(IN(k,a),PRINT(k))) #1"},
    {"{ for (k in a) delete a[k] }", "PACT(-,DELETE(a)) #1"},
    {"{ for (k in a) { delete a[k] } }", "PACT(-,DELETE(a)) #1"},
    {"{ for (k in a) delete a[k, 1] }", "PACT(-,FORIN(IN(k,a),DELETE(INDEX(a,LIST(k,1))))) #1"},
    {"{ for (k in a) delete b[k] }", "PACT(-,FORIN(IN(k,a),DELETE(INDEX(b,k)))) #1"},
    {"{ delete a; next; continue; exit; exit 2 }",
     "PACT(-,LIST(DELETE(a),LIST(NEXT,LIST(CONTINUE,LIST(EXIT,EXIT(2)))))) #1"},
    {"{ print }", "PACT(-,PRINT) #1"},
    {"{ print > \"f\" }", "PACT(-,PRINT(-,TOFILE(\"f\"))) #1"},
    {"{ print a > \"f\" }", "PACT(-,PRINT(a,TOFILE(\"f\"))) #1"},
    {"{ print (a > \"f\") }", "PACT(-,PRINT(GT(a,\"f\"))) #1"},
    {"{ x = a > b }", "PACT(-,ASSIGN(x,GT(a,b))) #1"},
    {"{ print a, b >> \"f\" }", "PACT(-,PRINT(LIST(a,b),APPENDFILE(\"f\"))) #1"},
    {"{ print (a, b) | \"cmd\" }", "PACT(-,PRINT(LIST(a,b),PIPEOUT(\"cmd\"))) #1"},
    {"{ print (a)(b) }", "PACT(-,PRINT(CONCAT(a,b))) #1"},
    {"{ printf \"%d\", x }", "PACT(-,PRINTF(LIST(\"%d\",x))) #1"},
    {"{ printf(\"%d\", x) > \"f\" }", "PACT(-,PRINTF(LIST(\"%d\",x),TOFILE(\"f\"))) #1"},
    // Functions.
    {"function f(a, b) { return a + b }", "-"},
    {"function f(a) { a[1] = 1 }\n{ f(x) }", "PACT(-,CALL(f,x)) #1"},
    {"{ g(1) }\nfunction g(x) { }", "PACT(-,CALL(g,1)) #1"},
    {"function f (a, b) { return a b }\n{ f(1, 2) }", "PACT(-,CALL(f,LIST(1,2))) #1"},
    {"{ g(1) }\nfunc g (x) { }", "PACT(-,CALL(g,1)) #1"},
};

TEST(Parser, Trees) {
    for (const tree_case &c : tree_cases)
        EXPECT_EQ(parsed(c.program), c.tree) << "program: " << c.program;
    reset_symbol_table();
}

TEST(Parser, FunctionDefinitionHidesItsParameters) {
    bool failed;
    // The parameter a is named twice, and the body calls f before its definition is complete. The
    // second item uses a as a global.
    parse_text("function f(a, b, a) { b = a; f(1) }\n{ a = 2 }", failed);
    ASSERT_FALSE(failed);
    cell *f = symlookup("f", true);
    // This must stop the test on failure, since value.function is meaningful only for a CALL
    // symbol.
    ASSERT_EQ(f->kind, CALL);
    cell *definition = f->value.function;
    ASSERT_NE(definition, nullptr);
    // The '%' marks a parameter. Both uses of the repeated name a print alike, and the call inside
    // the body already refers to f as a function.
    EXPECT_EQ(tree_text(definition), "FUNC(LIST(%a,LIST(%b,%a)),LIST(ASSIGN(%b,%a),CALL(f,1)))");
    // After the body the global a is visible again, and the parameters are gone.
    cell *global_a = symlookup("a", true);
    ASSERT_NE(global_a, nullptr);
    EXPECT_EQ(global_a->kind, VAR);
    EXPECT_EQ(tree_text(program_tree), "PACT(-,ASSIGN(a,2))");
    // Reading the parameter names created never-assigned globals of those names.
    cell *global_b = symlookup("b", true);
    ASSERT_NE(global_b, nullptr);
    EXPECT_EQ(global_b->kind, VAR);
    EXPECT_TRUE(is_unset(global_b));
    // Lexer state that the parser switches while reading parameters and regular expressions must
    // be back at rest, or the next text would be read wrongly.
    EXPECT_FALSE(in_params);
    EXPECT_EQ(regex_pending, 0);
    reset_symbol_table();
}

TEST(Parser, BuiltInVariableNamedAsFunctionKeepsItsSymbol) {
    bool failed;
    parse_text("function NF() { return 1 }\n{ x = NF() }", failed);
    ASSERT_FALSE(failed);
    // The variable keeps its own record, which var_NF still points to. Looking up the name now
    // finds a separate CALL symbol, and so does the call in the main item.
    EXPECT_EQ(var_NF->kind, VAR);
    cell *function = symlookup("NF", true);
    EXPECT_EQ(function->kind, CALL);
    EXPECT_NE(function, var_NF);
    EXPECT_EQ(tree_text(function->value.function), "FUNC(-,RETURN(1))");
    EXPECT_EQ(tree_text(program_tree), "PACT(-,ASSIGN(x,CALL(NF)))");
    reset_symbol_table();
}

const tree_case error_cases[] = {
    {"x = 1 +", "tewl: syntax error  Context is:\n>>>\tx = 1 +\t<<<\n"},
    // The newline after '+' is a ';', where the error is found.
    {"BEGIN {\n x = 1 +\n y = ) }",
     "tewl: file \"[command line]\": line 2: syntax error  Context is:\n>>>\tBEGIN {\n>>>\t x = 1 "
     "+\n>>>\t\t<<<\n"},
    {"BEGIN {\n x = 1\n y = ) }",
     "tewl: file \"[command line]\": line 2: unbalanced ()  Context is:\n>>>\tBEGIN {\n>>>\t x = "
     "1\n>>>\t y = )\t<<<\n"},
    {"{ if (x) y = 1 else y = 2 }", "tewl: syntax error  Context is:\n>>>\t{ if (x) y = 1 else\t<<<\n"},
    {"{ printf }", "tewl: syntax error  Context is:\n>>>\t{ printf }\t<<<\n"},
    {"$0 ~ /=/", "tewl: syntax error  Context is:\n>>>\t$0 ~ /=\t<<<\n"},
    {"{ x = . }", "tewl: syntax error  Context is:\n>>>\t{ x = . \t<<<\n"},
    {"{ x = 1", "tewl: syntax error  Context is:\n>>>\t{ x = 1\t<<<\n"},
    {"{ x = a & b }", "tewl: syntax error  Context is:\n>>>\t{ x = a &\t<<<\n"},
    {"function f(x) { }\nfunction f(y) { }",
     "tewl: file \"[command line]\": line 1: function \"f\" redefined  Context is:\n>>>\tfunction "
     "f(x) { }\n>>>\tfunction f\t<<<\n"},
    {"function length(x) { }",
     "tewl: inappropriate use of reserved function name  Context is:\n>>>\tfunction length\t<<<\n"},
    {"{ getline = 1 }", "tewl: syntax error  Context is:\n>>>\t{ getline =\t<<<\n"},
    {"function f(length) { }",
     "tewl: inappropriate use of reserved function name  Context is:\n>>>\tfunction f(length\t<<<\n"},
    {"{ x = getline getline }",
     "tewl: inappropriate use of reserved function name  Context is:\n>>>\t{ x = getline getline\t<<<\n"},
    {"{ x = /a(/ }",
     "tewl: syntax error \"( ) inbalance\" in /a(/\n  Context is:\n>>>\t{ x = /a(/\t<<<\n"},
    {"{ x = /abc", "tewl: EOF in regular expression  Context is:\n>>>\t{ x = /abc\t<<<\n"},
    {"{ x = /ab\nc/ }",
     "tewl: file \"[command line]\": line 1: Newline in regular expression  Context is:\n>>>\t{ x = "
     "/ab\n>>>\t\t<<<\n"},
    {"{ x = \"\x01\x80\" + }",
     "tewl: syntax error  Context is:\n>>>\t{ x = \"^A\\200\" + }\t<<<\n"},
};

TEST(Parser, Errors) {
    for (const tree_case &c : error_cases)
        EXPECT_EQ(parsed(c.program), c.tree) << "program: " << c.program;
    reset_symbol_table();
}

TEST(Parser, ContextShowsTheLastFiftyCharacters) {
    std::string program = "BEGIN { x = \"" + std::string(60, 'a') + "\" + }";
    // The tail `" + }` has 5 characters, so 45 of the 60 letters fit into the 50 that are kept;
    // the start of the program is cut off.
    std::string expected = "tewl: syntax error  Context is:\n>>>\t" + std::string(45, 'a') + "\" + }\t<<<\n";
    EXPECT_EQ(parsed(program.c_str()), expected);
    reset_symbol_table();
}

// The items stand on lines of their own, so items(2, "x") is "x\nx\n" and the line number in a
// diagnostic tells how many were read.
std::string items(int count, const char *item) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(item) + "\n";
    return text;
}

TEST(Parser, StackHoldsOneHundredFortyNineItems) {
    bool failed;
    parse_text(items(149, "x").c_str(), failed);
    EXPECT_FALSE(failed);
    // The count shows that the items were really taken in as main items, not merely that no error
    // was given.
    EXPECT_EQ(main_item_count, 149);
    std::string error = parse_text(items(150, "x").c_str(), failed);
    EXPECT_TRUE(failed);
    // The first 67 characters reach through the word "Context"; the quoted program text behind it
    // is not compared.
    EXPECT_EQ(error.substr(0, 67), "tewl: file \"[command line]\": line 150: yacc stack overflow  Context");
    reset_symbol_table();
}

// The sizes the manual gives: each item keeps two entries of the 300, the
// one being read as many as it has open; a ';' after an item's '}' is an
// empty item of its own.
TEST(Parser, ProgramSizesTheManualGives) {
    // `most` is the largest number of copies that still parses. A copy of "{x=1};" makes two
    // items, so 74 copies come to 148, the same limit that "{ x = 1 }" has on lines of its own.
    struct {
        const char *item;   // repeated, each followed by `separator`
        const char *separator;
        int most;
    } cases[] = {{"NR == 1", "\n", 149}, {"{ x = 1 }", "\n", 148}, {"{x=1}", ";", 74}};
    for (const auto &c : cases) {
        bool failed;
        std::string program;
        for (int i = 0; i < c.most; ++i)
            program += std::string(c.item) + c.separator;
        parse_text(program.c_str(), failed);
        EXPECT_FALSE(failed) << c.item;
        // One more copy on the same text must overflow, so together the two parses pin the limit
        // from both sides.
        program += std::string(c.item) + c.separator;
        std::string error = parse_text(program.c_str(), failed);
        EXPECT_TRUE(failed) << c.item;
        // The rest of the message differs from row to row, as it quotes the program, so only the
        // reason is looked for.
        EXPECT_NE(error.find("yacc stack overflow"), std::string::npos) << c.item;
        reset_symbol_table();
    }
}

TEST(Parser, DeepNestingIsRejectedNotRecursed) {
    bool failed;
    // The parser's own stack limit must stop this with a diagnostic long before 100000 open
    // parentheses could exhaust the machine stack.
    std::string error = parse_text((std::string(100000, '(') + "x").c_str(), failed);
    EXPECT_TRUE(failed);
    // There is no file or line part, as in the other cases whose text has no newline, so these 25
    // characters are the message itself.
    EXPECT_EQ(error.substr(0, 25), "tewl: yacc stack overflow");
    // A long left-nested expression needs no stack depth.
    std::string sum = "x = 1";
    // The result is a tree about 20000 levels deep on its left side. rewrite_lists does not
    // descend into expressions, so its recursion is not affected by this depth. The test checks
    // only that the text is accepted and does not print the tree.
    for (int i = 0; i < 20000; ++i)
        sum += " + 1";
    parse_text(sum.c_str(), failed);
    EXPECT_FALSE(failed);
    reset_symbol_table();
}

// -f files: read one after another, each numbered from line 1.
TEST(Parser, ScriptFilesAreOneText) {
    // mkstemp writes the chosen name over the X's, so these must be writable arrays and not
    // pointers to literals.
    char first[] = "/tmp/tewl_front_aXXXXXX";
    char second[] = "/tmp/tewl_front_bXXXXXX";
    char empty[] = "/tmp/tewl_front_cXXXXXX";
    for (char *name : {first, second, empty}) {
        int handle = mkstemp(name);
        ASSERT_GE(handle, 0);
        // Only the name is needed, since the helper below opens the files again by name. The file
        // exists from here on with no content, and the third one stays that way.
        close(handle);
    }
    // Opening with "w" empties the file first, so a later call replaces the earlier program
    // instead of adding to it.
    auto write = [](const char *name, const char *text) {
        std::FILE *f = std::fopen(name, "w");
        std::fputs(text, f);
        std::fclose(f);
    };
    write(first, "BEGIN {\n x = 1\n}\n");
    write(second, "{ y = 2 }\nEND { z = }\n");
    bool failed;
    fresh_front_end();
    add_script_file(first);
    // The empty file stands between the other two, so the reader has to pass over a file without
    // text to reach the second program.
    add_script_file(empty);
    add_script_file(second);
    // parse_program is called directly because the program comes from the files added above and
    // not from a string, which is what parse_text takes.
    std::string error = capture_stderr([] { parse_program(); }, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, "tewl: file \"" + std::string(second) +
                         "\": line 2: syntax error  Context is:\n>>>\tBEGIN {\n>>>\t x = 1\n>>>\t}\n"
                         ">>>\t{ y = 2 }\n>>>\tEND { z = }\t<<<\n");

    // The same three files are read again with the faulty END item gone, so the expected tree
    // joins the BEGIN item of the first file to the main item of the second.
    write(second, "{ y = 2 }\n");
    fresh_front_end();
    add_script_file(first);
    add_script_file(empty);
    add_script_file(second);
    error = capture_stderr([] { parse_program(); }, failed);
    EXPECT_FALSE(failed) << error;
    // The tree is printed without the item count here, since that suffix is added by `parsed`,
    // which this test does not use.
    EXPECT_EQ(tree_text(program_tree), "LIST(PACT(BEGIN,ASSIGN(x,1)),PACT(-,ASSIGN(y,2)))");

    fresh_front_end();
    // A file that cannot be opened is reported when parsing starts, not when it is added, and the
    // message has no context part.
    add_script_file("/nonexistent/tewl.tw");
    error = capture_stderr([] { parse_program(); }, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, "tewl: cannot open script file \"/nonexistent/tewl.tw\"\n");
    for (const char *name : {first, second, empty})
        std::remove(name);
    reset_symbol_table();
}

} // namespace
