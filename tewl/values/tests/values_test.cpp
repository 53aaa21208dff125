// Values, conversions, assignment, the symbol table, arrays and temporaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tewl/syntax/tests/front_fixture.h"

using namespace front_test;

namespace {

// Checks the values layer through its own functions: number classification, conversions,
// assignment, the symbol table, array elements, the SYMTAB walk and temporaries. SetUp builds a
// fresh front end for each test, and TearDown clears the running flag and both separator hooks
// before it empties the symbol table, so that globals changed by one test do not reach the next.
// Many checks compare cell addresses or whole flag words rather than printed values, because
// identity, ownership and marks are part of what callers rely on.
class Values : public ::testing::Test {
protected:
    void SetUp() override { fresh_front_end(); }
    void TearDown() override {
        // Left set, this would make new_cell hand out pool cells, which a release reuses, where
        // permanent ones are expected.
        running = false;
        // With a null hook, assign_separator stores the text and tells nobody.
        record_separator_changed = nullptr;
        field_separator_changed = nullptr;
        reset_symbol_table();
    }
};

// With options 0 the text is neither copied nor classified: the cell points at the caller's bytes,
// which must outlive it, and carries plain V_STR even for "12".
cell *text(const char *s) { return make_string(s, static_cast<uint32_t>(std::strlen(s)), 0); }

struct classify_case {
    const char *text;
    uint16_t flags;
};

TEST_F(Values, Classify) {
    // V_STR is in all three, since classify adds a likeness mark to text and does not convert it.
    const uint16_t S = V_STR, I = V_STR | V_INTLIKE, R = V_STR | V_REALLIKE;
    // Digits are counted, not valued: eight stay integer-like while nine are real-like, even in
    // "000000001". White space may lead but not trail. "1e" passes because no digit is required
    // after the exponent letter, and "1e5+" fails because a sign is taken only right after that
    // letter.
    const classify_case cases[] = {
        {"", I},          {"0", I},          {"12345678", I},  {"123456789", R},
        {" 12", I},       {"\t\n-12", I},    {"+7", I},        {"12 ", S},
        {"1e5", R},       {"1E5", R},        {"1.", R},        {".5", R},
        {".", S},         {"-", S},          {"+", S},         {"e5", S},
        {"1e", R},        {"1e+", R},        {"1e+5", R},      {"1e5+", S},
        {"1.2.3", S},     {"1e5e5", S},      {"0x1A", S},      {"--1", S},
        {"abc", S},       {"1a", S},         {"000000001", R}, {"-.5e-3", R},
    };
    for (const classify_case &c : cases)
        EXPECT_EQ(classify(c.text, std::strlen(c.text)), c.flags) << "text: \"" << c.text << "\"";
}

// The two results differ because the integer conversion stops at a dot or an exponent: "1e3" is 1
// as an integer and 1000 as a real.
struct conversion_case {
    const char *text;
    int32_t integer;
    double real;
};

TEST_F(Values, StringsToNumbers) {
    // Both conversions take the longest numeric start and ignore the rest, so "3.9x" is 3 and 3.9.
    // The eleven-digit rows saturate as integers but stay exact as reals.
    const conversion_case cases[] = {
        {"3.9", 3, 3.9},      {"1e3", 1, 1000},          {" 12abc", 12, 12},
        {"abc", 0, 0},        {"0x1A", 0, 0},            {"-7", -7, -7},
        {"+5", 5, 5},         {"3.9x", 3, 3.9},          {"", 0, 0},
        {"99999999999", INT32_MAX, 99999999999.0},      {"-99999999999", INT32_MIN, -99999999999.0},
        {".5", 0, 0.5},       {"1e", 1, 1},              {" \t-2.5e1z", -2, -25},
    };
    for (const conversion_case &c : cases) {
        EXPECT_EQ(exprint(text(c.text)), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(exprreal(text(c.text)), c.real) << c.text;
    }
}

TEST_F(Values, NumbersToStrings) {
    // 999999 is the last whole number printed through the integer shortcut; 1000000 goes through
    // "%.6g" and becomes "1e+06". Negative zero is kept out of the shortcut so that its sign
    // survives.
    struct {
        double value;
        const char *text;
    } reals[] = {{1000000, "1e+06"}, {0.1 + 0.2, "0.3"}, {0.5, "0.5"}, {-3, "-3"}, {999999, "999999"},
                 {123456.7, "123457"}, {1e-5, "1e-05"}, {-0.0, "-0"}, {2147483648.0, "2.14748e+09"}};
    for (const auto &c : reals)
        EXPECT_STREQ(exprstring(make_real(c.value)), c.text) << c.value;
    // INT32_MIN is here because its magnitude does not fit int32_t, so a plain negation would
    // overflow.
    struct {
        int32_t value;
        const char *text;
    } integers[] = {{0, "0"}, {1000000, "1000000"}, {-42, "-42"}, {INT32_MIN, "-2147483648"}};
    for (const auto &c : integers)
        EXPECT_STREQ(exprstring(make_int(c.value)), c.text) << c.value;
    // OFMT does not change the string form of a number.
    assigncell(var_OFMT, text("%.2f"));
    EXPECT_STREQ(exprstring(make_real(0.1 + 0.2)), "0.3");
    // Conversion truncates toward zero, so -3.9 gives -3 and not -4; the next check saturates a
    // real beyond the integer range.
    EXPECT_EQ(exprint(make_real(-3.9)), -3);
    EXPECT_EQ(exprint(make_real(1e12)), INT32_MAX);
}

TEST_F(Values, NeverAssignedStaysNeverAssigned) {
    cell *y = symlookup("y", false);
    cell *x = symlookup("x", false);
    EXPECT_TRUE(is_unset(y));
    EXPECT_EQ(exprint(y), 0);
    EXPECT_STREQ(exprstring(y), "");
    // The same marks classify gives an empty text, so an unset variable can act as a number as
    // well as a string.
    EXPECT_EQ(y->flags, V_STR | V_INTLIKE);
    // Copying an unset value must not turn x into an ordinary empty string, or the array use below
    // would be refused.
    assigncell(x, y);
    EXPECT_TRUE(is_unset(x));
    EXPECT_EQ(array_operand(x)->kind, ARRAY);  // can still become an array
}

TEST_F(Values, AssignCopiesAndKeepsOwnMarks) {
    cell *x = symlookup("x", false);
    char buffer[] = "42";
    // Without S_COPY the cell points straight into buffer, so the write to buffer[0] below would
    // show in x if assignment had shared the pointer.
    cell *field = make_string(buffer, 2, S_CLASSIFY);
    assigncell(x, field);
    buffer[0] = '9';
    EXPECT_STREQ(x->value.sval, "42");  // a private copy
    EXPECT_EQ(x->flags, V_STR | V_INTLIKE | V_OWNED);
    // Source and destination text are one block here: freeing the old text before reading the new
    // one would read freed memory.
    assigncell(x, x);
    EXPECT_STREQ(x->value.sval, "42");
    // Replacing text by a number has to drop V_STR and V_OWNED too, or a later release would treat
    // the cell as still holding a text.
    assigncell(x, make_real(2.5));
    EXPECT_EQ(x->flags, V_REAL | V_REALLIKE);
    EXPECT_EQ(x->value.rval, 2.5);
    // V_SPECIAL and V_LINKED belong to the destination.
    EXPECT_TRUE(var_NF->flags & V_SPECIAL);
    assigncell(var_NF, make_int(3));
    EXPECT_EQ(var_NF->flags, V_INT | V_INTLIKE | V_SPECIAL);
}

// At namespace scope because the hooks are plain function pointers, so the lambdas assigned to
// them cannot capture a local.
std::vector<std::string> separator_calls;

TEST_F(Values, SeparatorsTellTheReaderAndSplitter) {
    separator_calls.clear();
    record_separator_changed = [](const char *t, uint32_t n) { separator_calls.push_back("RS=" + std::string(t, n)); };
    field_separator_changed = [](const char *t, uint32_t n) { separator_calls.push_back("FS=" + std::string(t, n)); };
    assigncell(var_RS, text(""));
    // The hook receives text even when the value assigned is a number: 12 arrives as "12".
    assigncell(var_FS, make_int(12));
    // Assigning FS to itself still calls the hook, and the text must survive the release of the
    // old copy.
    assigncell(var_FS, var_FS);
    assigncell(var_RS, text("ab"));
    EXPECT_EQ(separator_calls, (std::vector<std::string>{"RS=", "FS=12", "FS=12", "RS=ab"}));
    // No likeness mark is kept: a separator is a plain string whatever was assigned to it.
    EXPECT_EQ(var_FS->flags, V_STR | V_SPECIAL | V_OWNED);
    // The start-up values.
    EXPECT_STREQ(var_SUBSEP->value.sval, "\034");
    EXPECT_STREQ(var_OFMT->value.sval, "%.6g");
    // The whole flag word is compared, so this also says that NR, unlike NF, carries no V_SPECIAL.
    EXPECT_EQ(var_NR->flags, V_INT | V_INTLIKE);
}

TEST_F(Values, ElementsAndMembership) {
    cell *a = symlookup("a", false);
    cell *x = text("x");
    // Membership answers with the shared cells, so the addresses can be compared.
    EXPECT_EQ(element_reference(a, x, ELEMENT_TEST), false_cell);
    EXPECT_EQ(a->kind, ARRAY);  // a test turns it into an array too
    // An element is a symbol named by the array, "[" and the subscript, with no closing bracket.
    // The membership test must not have created it, and lookup_only keeps this check from doing
    // so.
    EXPECT_EQ(symlookup("a[x", true), nullptr);
    cell *element = element_reference(a, x, ELEMENT_REFERENCE);
    EXPECT_STREQ(cell_name(element), "a[x");
    EXPECT_EQ(element_reference(a, x, ELEMENT_TEST), true_cell);
    EXPECT_EQ(element_reference(a, x, ELEMENT_REFERENCE), element);

    // Several subscripts arrive as one LIST node, whose parts elemname joins with SUBSEP.
    cell *subscripts = make_node(LIST, make_int(1), make_int(2));
    auto name = [&] {
        uint32_t length;
        const char *text = elemname(a, subscripts, &length);
        return std::string(text, length);
    };
    // An octal escape ends after three digits, so this is byte 034 followed by the character 2.
    EXPECT_EQ(name(), "a[1\0342");
    // SUBSEP is read at each call: the same node gives another name afterwards.
    assigncell(var_SUBSEP, text(":"));
    EXPECT_EQ(name(), "a[1:2");

    cell *s = symlookup("s", false);
    // Once s holds a scalar, even a membership test on it is an error.
    assigncell(s, make_int(5));
    bool failed;
    std::string error = capture_stderr([&] { element_reference(s, x, ELEMENT_TEST); }, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error.substr(0, 42), "tewl: scalar \"s\" cannot be used as array  ");
}

TEST_F(Values, IterationIsNewestFirstAndDeleteUnlinks) {
    cell *a = symlookup("a", false);
    for (int i = 1; i <= 3; ++i)
        element_reference(a, make_int(i), ELEMENT_REFERENCE);
    auto keys = [&] {
        std::string out;
        // The array's right field leads to its newest element, and each element's right field to
        // the next older one.
        for (cell *e = a->right; e; e = e->right) {
            uint32_t length;
            const char *key = element_key(a, e, &length);
            out += std::string(key, length);
        }
        return out;
    };
    EXPECT_EQ(keys(), "321");
    // Takes an element from the middle of the list; the next deletion takes the head, which has to
    // move the array's own link.
    delete_element(element_reference(a, make_int(2), ELEMENT_REFERENCE));
    EXPECT_EQ(keys(), "31");
    EXPECT_EQ(symlookup("a[2", true), nullptr);
    delete_element(element_reference(a, make_int(3), ELEMENT_REFERENCE));
    delete_element(element_reference(a, make_int(9), ELEMENT_REFERENCE));  // created, then deleted
    EXPECT_EQ(keys(), "1");
    delete_all_elements(a);
    EXPECT_EQ(keys(), "");
    EXPECT_EQ(a->kind, ARRAY);
    EXPECT_EQ(symlookup("a[1", true), nullptr);
}

TEST_F(Values, Symtab) {
    // Subscripting SYMTAB by a name yields that variable's own cell, so the assignment below sets
    // x itself.
    cell *x = element_reference(var_SYMTAB, text("x"), ELEMENT_REFERENCE);
    EXPECT_EQ(x, symlookup("x", true));
    assigncell(x, make_int(5));
    cell *a = symlookup("a", false);
    assigncell(element_reference(a, make_int(1), ELEMENT_REFERENCE), make_int(1));
    // Creates the symbol without giving it a value, so the walk has to pass over it.
    symlookup("unset_name", false);
    std::vector<std::string> names;
    symbol_cursor cursor;
    while (cell *v = next_assigned_variable(cursor))
        names.push_back(cell_name(v));
    // Buckets in order: "x" (120) before "a[1" (97+91+49=237) and the
    // integers NF NR FNR ARGC; the never-assigned name is left out.
    std::vector<std::string> expected = {"x", "a[1"};
    // The walk also yields built-in variables, so the order is checked on the names made here
    // alone.
    std::vector<std::string> ours;
    for (const std::string &n : names)
        if (n == "x" || n == "a[1" || n == "unset_name")
            ours.push_back(n);
    EXPECT_EQ(ours, expected);
    for (const char *n : {"NF", "NR", "FNR", "ARGC", "OFS", "FS"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // FILENAME exists from start-up but has no value yet, so it is left out like any unset name.
    EXPECT_EQ(std::find(names.begin(), names.end(), "FILENAME"), names.end());

    bool failed;
    std::string error = capture_stderr(
        [&] { element_reference(var_SYMTAB, make_node(LIST, text("a"), text("b")), ELEMENT_TEST); },
        failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error.substr(0, 40), "tewl: SYMTAB must have exactly one index");
}

TEST_F(Values, SymtabCursorSurvivesDeletion) {
    cell *a = symlookup("a", false);
    // Names with one byte sum share a bucket: "a[12" and "a[21".
    assigncell(element_reference(a, text("12"), ELEMENT_REFERENCE), make_int(1));
    // Entered last, "a[21" stands ahead of "a[12" in their chain, so the loop body deletes an
    // entry the cursor has yet to reach, possibly the very one it has saved as next.
    assigncell(element_reference(a, text("21"), ELEMENT_REFERENCE), make_int(2));
    symbol_cursor cursor;
    int seen = 0;
    while (cell *v = next_assigned_variable(cursor)) {
        ++seen;
        if (std::string(cell_name(v)) == "a[21")
            delete_element(element_reference(a, text("12"), ELEMENT_REFERENCE));
    }
    // The point is that the walk gets past the deletion and ends; the exact count depends on the
    // built-ins.
    EXPECT_GT(seen, 1);
}

// Also when the index's tags narrow while names are hidden (as a program
// whose symbols take much memory makes them).
TEST_F(Values, HiddenNamesComeBackInOrder) {
    for (bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "tags narrowed" : "tags as made");
        // Three symbols named "p" are stacked: this global, then outer, then inner, each hiding
        // the ones before it. In the second round the name is free again because the first removed
        // all three.
        cell *global = symlookup("p", false);
        cell *outer = insert_symbol(PARAM, "p", 1);
        if (narrow)
            narrow_index_tags(3);
        cell *inner = insert_symbol(PARAM, "p", 1);
        if (narrow)
            narrow_index_tags(0);
        EXPECT_EQ(symlookup("p", true), inner);
        remove_symbol(outer, false);  // not the newest: the newest stays found
        EXPECT_EQ(symlookup("p", true), inner);
        remove_symbol(inner, false);
        EXPECT_EQ(symlookup("p", true), global);
        remove_symbol(global, true);
        EXPECT_EQ(symlookup("p", true), nullptr);
        // A new name must still be entered and found after all the removals and narrowing.
        cell *q = symlookup("q", false);
        EXPECT_EQ(symlookup("q", true), q);
    }
}

// Enough elements that the index grows many times and its tags narrow to
// leave the record references room; with no tag at all, every probe
// reads the symbol and every home is found by hashing the name again.
// Numbered subscripts are found through the array's table as well, text
// ones only through the index.
TEST_F(Values, LargeArraysKeepEveryElement) {
    struct large_case {
        bool text_keys;
        bool no_tags;
    };
    const large_case cases[] = {{false, false}, {true, false}, {true, true}};
    // Even, so that exactly half the keys are odd, and COUNT - 1 is odd and survives the deletions
    // below.
    constexpr int COUNT = 300000;
    for (const large_case &c : cases) {
        SCOPED_TRACE(std::string(c.text_keys ? "text keys" : "numbers") + (c.no_tags ? ", no tags" : ""));
        reset_symbol_table();
        fresh_front_end();
        // Done before the first element is entered, so that all of them are indexed without tags.
        if (c.no_tags)
            narrow_index_tags(0);
        cell *a = symlookup("a", false);
        auto key = [&](int i) {
            if (!c.text_keys)
                return make_int(i);
            std::string name = "k" + std::to_string(i);
            // S_COPY is needed because name is destroyed when the lambda returns.
            return make_string(name.data(), static_cast<uint32_t>(name.size()), S_COPY);
        };
        for (int i = 0; i < COUNT; ++i)
            assigncell(element_reference(a, key(i), ELEMENT_REFERENCE), make_int(i));
        for (int i = 0; i < COUNT; i += 7)
            ASSERT_EQ(exprint(element_reference(a, key(i), ELEMENT_REFERENCE)), i);
        for (int i = 0; i < COUNT; i += 2)
            delete_element(element_reference(a, key(i), ELEMENT_REFERENCE));
        int count = 0;
        for (cell *e = a->right; e; e = e->right) {
            ++count;
            // Each element's value equals its key number, so an even value here would be an
            // element that should have been deleted.
            ASSERT_EQ(exprint(e) % 2, 1);
        }
        EXPECT_EQ(count, COUNT / 2);
        // ELEMENT_TEST creates nothing, so the checks for survivors and for deleted keys do not
        // disturb each other.
        for (int i = 1; i < COUNT; i += 2)
            ASSERT_EQ(element_reference(a, key(i), ELEMENT_TEST), true_cell);
        for (int i = 0; i < COUNT; i += 2)
            ASSERT_EQ(element_reference(a, key(i), ELEMENT_TEST), false_cell);
        // Deleted names come back as new elements, never as old ones.
        for (int i = 0; i < COUNT; i += 4)
            ASSERT_TRUE(is_unset(element_reference(a, key(i), ELEMENT_REFERENCE)));
        ASSERT_EQ(exprint(element_reference(a, key(COUNT - 1), ELEMENT_REFERENCE)), COUNT - 1);
    }
}

TEST_F(Values, TemporariesComeFromThePoolAndOverflow) {
    // The pool serves cells only while the program runs; otherwise new_cell makes permanent ones.
    running = true;
    cell *first = make_int(1);
    // Starts at 1 because first already took a pool cell: this uses up the pool exactly, and the
    // next string is the first to overflow.
    for (unsigned i = 1; i < TEMPORARY_POOL_SIZE; ++i)
        make_string("abc", 3, S_COPY);
    EXPECT_FALSE(temporaries_overflowed());
    make_string("abc", 3, S_COPY);
    EXPECT_TRUE(temporaries_overflowed());
    // A holder may still be using the temporaries, so a release under a nonzero count must leave
    // them all in place.
    ++hold_count;
    release_temporaries();
    EXPECT_TRUE(temporaries_overflowed());  // held
    --hold_count;
    release_temporaries();
    EXPECT_FALSE(temporaries_overflowed());
    EXPECT_EQ(make_int(2), first);  // the pool starts again at its first cell
    release_temporaries();
}

TEST_F(Values, ConversionOfANonValueIsAnInternalError) {
    bool failed;
    // The symbol "length" exists from start-up but is neither VALUE, VAR nor ARRAY, so
    // resolve_value rejects it and names the conversion that asked.
    std::string error = capture_stderr([&] { exprint(symlookup("length", true)); }, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error.substr(0, 52), "tewl: internal execution tree error at \"exprint\"  Co");
}

} // namespace
