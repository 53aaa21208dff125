// Token sequences of the lexer on its own (without the parser's markers).
#include <gtest/gtest.h>

#include <string>

#include "tewl/syntax/tests/front_fixture.h"

using namespace front_test;

namespace {

std::string token_name(int token) {
    switch (token) {
    case FUNC_NAME: return "FUNC_NAME";
    case IN: return "IN";
    case CONCAT: return "CONCAT";
    case AND: return "AND";
    case OR: return "OR";
    case POW: return "POW";
    case QUEST: return "QUEST";
    case EQ: return "EQ";
    case NE: return "NE";
    case GE: return "GE";
    case LE: return "LE";
    case INCR: return "INCR";
    case DECR: return "DECR";
    case GETLINE: return "GETLINE";
    case BUILTIN: return "BUILTIN";
    case NOMATCH: return "NOMATCH";
    case ASSIGN: return "ASSIGN";
    case PRINT: return "PRINT";
    case PRINTF: return "PRINTF";
    case CONSTANT: return "CONSTANT";
    case NAME: return "NAME";
    case BEGIN: return "BEGIN";
    case FUNC: return "FUNC";
    case IF: return "IF";
    case ELSE: return "ELSE";
    case INVALID_DOT: return "INVALID_DOT";
    case COMMA: return ",";
    case PIPEOUT: return "PIPEOUT";
    case TOFILE: return "TOFILE";
    case APPENDFILE: return "APPENDFILE";
    case ADD_ASSIGN: return "ADD_ASSIGN";
    case SUB_ASSIGN: return "SUB_ASSIGN";
    case MUL_ASSIGN: return "MUL_ASSIGN";
    case DIV_ASSIGN: return "DIV_ASSIGN";
    case MOD_ASSIGN: return "MOD_ASSIGN";
    case XOR_ASSIGN: return "XOR_ASSIGN";
    case POW_ASSIGN: return "POW_ASSIGN";
    case COLON: return "COLON";
    default:
        // Tokens below 256 are single characters and stand for themselves, such as '('. A larger
        // token missing from the switch comes out as its number, so a failed comparison still
        // shows which token was read.
        if (token < 256)
            return std::string(1, static_cast<char>(token));
        return std::to_string(token);
    }
}

// What `describe` makes of the tokens of `text`, or the diagnostic.
template <typename Describe>
std::string lex(const char *text, Describe describe) {
    fresh_front_end();
    set_program_text(text);
    std::string out;
    bool failed;
    // `out` is assigned only if `describe` returns. When a diagnostic cuts it short, `failed`
    // selects the captured message instead, marked with "error: " so that it cannot pass for a
    // token list.
    std::string error = capture_stderr([&] { out = describe(); }, failed);
    return failed ? "error: " + error : out;
}

// The tokens of `text` up to the end, separated by spaces.
std::string tokens_of(const char *text) {
    return lex(text, [] {
        std::string out;
        // The bound ends the loop even if the lexer never reports the end of the text (token 0).
        // The expected sequences are far shorter than 200 tokens, so reaching the bound shows up
        // as a mismatch.
        for (int i = 0; i < 200; ++i) {
            int token = next_token();
            if (token == 0)
                break;
            if (!out.empty())
                out += ' ';
            out += token_name(token);
        }
        return out;
    });
}

struct token_case {
    const char *text;
    const char *tokens;
};

// CONCAT has no character in the text: the lexer puts it between adjacent operands, so "f (x)" is
// a concatenation and "f(x)" is not. After function, func or a built-in name the space makes no
// difference. '>' is TOFILE after print, but stays '>' inside parentheses or without a print. A
// closing brace supplies a missing ';' before itself and is followed by another, so "{ x }" and "{
// x; }" read alike. A newline becomes ';', but vanishes after "&&", "||", a comma or the condition
// of an if.
const token_case token_cases[] = {
    {"a = b c", "NAME ASSIGN NAME CONCAT NAME"},
    {"f(x)", "NAME ( NAME )"},
    {"f (x)", "NAME CONCAT ( NAME )"},
    {"function f (x)", "FUNC NAME ( NAME )"},
    {"func f\t(x)", "FUNC NAME ( NAME )"},
    {"length(x) length (x)", "BUILTIN ( NAME ) BUILTIN ( NAME )"},
    {"x++ y", "NAME INCR CONCAT NAME"},
    {"1 ++x", "CONSTANT CONCAT INCR NAME"},
    {"x ++y", "NAME INCR CONCAT NAME"},
    {"1 2 \"s\"", "CONSTANT CONCAT CONSTANT CONCAT CONSTANT"},
    {"a[1] b", "NAME [ CONSTANT ] CONCAT NAME"},
    {"x !y $1 getline", "NAME CONCAT ! NAME CONCAT $ CONSTANT CONCAT GETLINE"},
    {"print a > \"f\"", "PRINT NAME TOFILE CONSTANT"},
    {"print (a > \"f\")", "PRINT ( NAME > CONSTANT )"},
    {"x = a > b", "NAME ASSIGN NAME > NAME"},
    {"print a >> \"f\"; a >> b", "PRINT NAME APPENDFILE CONSTANT ; NAME APPENDFILE NAME"},
    {"print a | \"c\"; \"c\" | getline", "PRINT NAME PIPEOUT CONSTANT ; CONSTANT | GETLINE"},
    {"a || b && c", "NAME OR NAME AND NAME"},
    {"a ^^ b ^ c ** d", "NAME ^ NAME POW NAME POW NAME"},
    {"a ^^= 1; a ^= 2; a **= 3", "NAME XOR_ASSIGN CONSTANT ; NAME POW_ASSIGN CONSTANT ; NAME POW_ASSIGN CONSTANT"},
    {"a += 1; a -= 1; a *= 1; a %= 1", "NAME ADD_ASSIGN CONSTANT ; NAME SUB_ASSIGN CONSTANT ; NAME MUL_ASSIGN CONSTANT ; NAME MOD_ASSIGN CONSTANT"},
    {"a == b != c >= d <= e", "NAME EQ NAME NE NAME GE NAME LE NAME"},
    {"a ~ b !~ c", "NAME ~ NAME NOMATCH NAME"},
    {"a ? b : c", "NAME QUEST NAME COLON NAME"},
    {"x /= 2", "NAME DIV_ASSIGN CONSTANT"},
    {"$0 ~ /=/", "$ CONSTANT ~ DIV_ASSIGN /"},
    {"x !~ /=", "NAME NOMATCH / ASSIGN"},
    {"& ' @", "& ' @"},
    {"a\\\nb", "NAME CONCAT NAME"},
    {"a \\ b", "NAME \\ NAME"},
    {"x # comment ( \n y", "NAME ; NAME"},
    {"{ x }", "{ NAME ; } ;"},
    {"{ x; }", "{ NAME ; } ;"},
    {"{ { x } }", "{ { NAME ; } ; } ;"},
    {"BEGIN\n{", "BEGIN ; {"},
    {"\nx", "; NAME"},
    {"if (x)\ny", "IF ( NAME ) NAME"},
    {"x;\n\ny", "NAME ; NAME"},
    {"a &&\nb ||\nc,\nd", "NAME AND NAME OR NAME , NAME"},
    {"{ x\n}\ny", "{ NAME ; } ; NAME"},
    {"{ print x }\n", "{ PRINT NAME ; } ;"},
    {"in getline BEGIN", "IN GETLINE BEGIN"},
    {".", "INVALID_DOT"},
    {". x", "INVALID_DOT NAME"},
    {"1.2.3", "CONSTANT CONCAT CONSTANT"},
    {"1e5e+3", "CONSTANT + CONSTANT"},
    {"1e5ex", "CONSTANT CONCAT NAME"},
    {"\032x", "NAME"},
};

TEST(Lexer, TokenSequences) {
    for (const token_case &c : token_cases)
        EXPECT_EQ(tokens_of(c.text), c.tokens) << "text: " << c.text;
    reset_symbol_table();
}

// The first token's constant value in compact form.
std::string constant_of(const char *text) {
    return lex(text, [] {
        int token = next_token();
        // Only the first token counts: "1e5e+3" is checked for 100000 and the rest stays unread. A
        // first token of another kind gives "token " and its name, which matches no expected
        // value.
        return token == CONSTANT ? tree_text(token_value) : "token " + token_name(token);
    });
}

struct constant_case {
    const char *text;
    const char *value;
};

// The suffix r marks a value held as a real: 2147483647 still fits an integer, 2147483648 does
// not, and an exponent or a point makes even 1000 a real. An octal escape takes at most three
// digits, so \1012 is 'A' (101) followed by '2'. A hex escape runs on and keeps the low byte:
// \x4A1 gives 0xA1, shown as octal 241. An unknown escape keeps its backslash, which is itself
// shown as \134.
const constant_case constant_cases[] = {
    {"2147483647", "2147483647"},
    {"10000000000", "1e+10r"},
    {"2147483648", "2147483648r"},
    {"1e3", "1000r"},
    {"1E+2", "100r"},
    {"1e-2", "0.01r"},
    {".5", "0.5r"},
    {"1.", "1r"},
    {"1e5e+3", "100000r"},
    {"1e", "1r"},
    {"007", "7"},
    {"\"\\x41\"", "\"A\""},
    {"\"\\x4a\"", "\"J\""},
    {"\"\\x4A1\"", "\"\\241\""},
    {"\"\\1012\"", "\"A2\""},
    {"\"\\q\"", "\"\\134q\""},
    {"\"\\\\\"", "\"\\134\""},
    {"\"\\\"\"", "\"\\042\""},
    {"\"\\a\\b\\f\\n\\r\\t\\v\"", "\"\\007\\010\\014\\012\\015\\011\\013\""},
    {"\"\\0\"", "\"\\000\""},
    {"\"\\xg\"", "\"\\134xg\""},
    {"\"a\\\nb\"", "\"ab\""},
};

TEST(Lexer, Constants) {
    for (const constant_case &c : constant_cases)
        EXPECT_EQ(constant_of(c.text), c.value) << "text: " << c.text;
    reset_symbol_table();
}

TEST(Lexer, NamesFindSymbols) {
    fresh_front_end();
    set_program_text("NF ENVIRON zzz");
    EXPECT_EQ(next_token(), NAME);
    // A NAME token carries the symbol itself, so comparing pointers proves that the built-in
    // variable was found and not another symbol of that name.
    EXPECT_EQ(token_value, var_NF);
    EXPECT_EQ(next_token(), CONCAT);
    EXPECT_EQ(next_token(), NAME);
    EXPECT_EQ(token_value, var_ENVIRON);
    // No parser has run at this point: reading the two names is enough to set both flags.
    EXPECT_TRUE(nf_referenced);
    EXPECT_TRUE(environ_referenced);
    EXPECT_EQ(next_token(), CONCAT);
    EXPECT_EQ(next_token(), NAME);
    EXPECT_EQ(token_value->kind, VAR);
    EXPECT_STREQ(cell_name(token_value), "zzz");
    EXPECT_TRUE(is_unset(token_value));
    reset_symbol_table();
}

TEST(Lexer, ParameterNamesHideGlobals) {
    fresh_front_end();
    set_program_text("a a b");
    // The test sets this flag by hand because no parser is running; with it set, names are read as
    // PARAM symbols.
    in_params = true;
    ASSERT_EQ(next_token(), NAME);
    cell *first = token_value;
    EXPECT_EQ(first->kind, PARAM);
    ASSERT_EQ(next_token(), CONCAT);
    ASSERT_EQ(next_token(), NAME);
    EXPECT_EQ(token_value, first);  // a duplicate name is the first parameter
    in_params = false;
    EXPECT_EQ(symlookup("a", true), first);
    // Clearing in_params did not end the hiding; taking the parameter out of the table does. The
    // lookup that follows creates nothing, so the global a must already have existed behind the
    // parameter.
    remove_symbol(first, false);
    EXPECT_EQ(symlookup("a", true)->kind, VAR);
    reset_symbol_table();
}

struct error_case {
    const char *text;
    const char *message;
};

// The context repeats the text read so far, starting a new ">>>" line after a newline and showing
// control characters as ^L and the like. The file and line stand in front only in the case whose
// text had a newline before the error.
const error_case error_cases[] = {
    {"x )", "tewl: unbalanced ()  Context is:\n>>>\tx )\t<<<\n"},
    {"x ]", "tewl: unbalanced []  Context is:\n>>>\tx ]\t<<<\n"},
    {"}", "tewl: unbalanced {}  Context is:\n>>>\t}\t<<<\n"},
    {"x = \f", "tewl: invalid character \"^L\" (hex 0c)  Context is:\n>>>\tx = ^L\t<<<\n"},
    {"\"ab\ncd\"", "tewl: file \"[command line]\": line 1: Newline in string  Context is:\n>>>\t\"ab\n>>>\t\t<<<\n"},
    {"\"ab", "tewl: EOF in string  Context is:\n>>>\t\"ab\t<<<\n"},
    {"\"ab\\", "tewl: EOF in string  Context is:\n>>>\t\"ab\\\t<<<\n"},
};

TEST(Lexer, Errors) {
    // lex marks a diagnostic with "error: ", so the prefix is added here and the table holds the
    // bare messages.
    for (const error_case &c : error_cases)
        EXPECT_EQ(tokens_of(c.text), std::string("error: ") + c.message) << "text: " << c.text;
    reset_symbol_table();
}

} // namespace
