/*
 * Tests reading, writing and compound assignment of elements and ranges of text, lists, scalars
 * and dictionaries, and the limit on how far a write may grow a list. Most tests pass a table of
 * cases to check(). check() turns each case into a function body and calls it. Expected strings
 * use describe's notation: i:, s: and r: prefixes, v for void, brackets for lists and braces for
 * dictionaries.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "vm/element_access.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

// Each case: statements run inside a function, then the expression whose
// value is checked.
struct Case {
    const char* statements;
    const char* expression;
    const char* expected;
};

class ElementTest : public VmTest {
protected:
    // Before each case, check() erases the previous __case__ declaration and clears globals, so no
    // case sees functions or globals left by an earlier one. The statements and a return of the
    // expression form the new body.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            vm.funcDeclErase("__case__");
            vm.globals.clear();
            load(std::string("__case__ {\n") + c.statements + "\nreturn " + c.expression + "\n}");
            EXPECT_EQ(describe(call("__case__")), c.expected)
                << c.statements << " => " << c.expression;
        }
    }
};

}  // namespace

// Text splits on its delimiter, a comma unless SETDELIM set another. Indexes past the end and
// negative indexes give void, and a trailing delimiter leaves an empty last field. A scalar
// answers only index 0.
TEST_F(ElementTest, Reads) {
    // Index 4294967297 reads element 1, as 2^32 + 1 reduced to its low 32 bits would. The
    // delimiter set on s does not apply to the elements of s, so "a|b" inside a list has only one
    // comma field.
    check({
        {"s = \"a,b\"", "s[1]", "s:b"},
        {"s = \"a,b\"", "s[2]", "v"},
        {"s = \"a,b\"", "s[-1]", "v"},
        {"s = \"a,b,\"", "s[2]", "s:"},
        {"s = \"\"", "s[0]", "v"},
        {"n = 5", "n[0]", "i:5"},
        {"n = 5", "n[1]", "v"},
        {"r = 2.5", "r[0]", "r:2.5"},
        {"a = (1, 2)", "a[1]", "i:2"},
        {"a = (1, 2)", "a[2]", "v"},
        {"a = (1, 2)", "a[-1]", "v"},
        {"a = (1, 2)", "a[4294967297]", "i:2"},
        {"a = (0, \"p,q,r\")", "a[1][2]", "s:r"},
        {"a = (0, (5, 6))", "a[1][1]", "i:6"},
        {"", "\"a,b,c\"[1]", "s:b"},
        {"", "(7, 8)[1]", "i:8"},
        {"", "missing[0]", "v"},
        {"s = \"a|b\"\nSETDELIM(s, \"|\")", "s[1]", "s:b"},
        {"s = (\"a|b\", 0)\nSETDELIM(s, \"|\")", "s[0][1]", "v"},
    });
}

// Dictionary keys are text, so d[2] and d["2"] name the same entry. A missing key gives void,
// which adds nothing to the concatenation: 1 + "two" + "two" + void gives "1twotwo".
TEST_F(ElementTest, DictionariesAreIndexedByText) {
    vm.globals.clear();
    load(R"dic(
        setter { d["k"] = 1; d[2] = "two" }
        getter { d["k"] + d["2"] + d[2] + d["none"] }
    )dic");
    // setter and getter use d without an underscore, so both reach this global dictionary.
    vm.globals["d"] = Value(Value::Dict{});
    call("setter");
    EXPECT_EQ(describe(vm.globals["d"]), "{2=s:two,k=i:1}");
    EXPECT_EQ(describe(call("getter")), "s:1twotwo");
}

// A write past the end pads text with empty fields and pads lists with void, and index -1 appends.
// A list assigned to an element of a flat list is spliced in place, but it replaces an element
// that is itself a list. A scalar or unset target becomes a list, and nested writes create the
// inner lists they need.
TEST_F(ElementTest, ElementWrites) {
    check({
        {"s = \"a\"\ns[3] = \"x\"", "s", "s:a,,,x"},
        {"s = \"a\"\ns[-1] = \"x\"", "s", "s:a,x"},
        {"s = \"a,b\"\ns[0] = (\"x\", \"y\")", "s", "s:x,y,b"},
        {"s = \"a,b\"\ns[1] = 5", "s", "s:a,5"},
        {"s = \"\"\ns[0] = \"x\"", "s", "s:x"},
        {"s = \"a|b\"\nSETDELIM(s, \"|\")\ns[2] = \"c\"", "s", "s:a|b|c"},
        {"a = (1, 2, 3)\na[1] = (8, 9)", "a", "[i:1,i:8,i:9,i:3]"},
        {"a = (1, (5,), 3)\na[1] = (8, 9)", "a", "[i:1,[i:8,i:9],i:3]"},
        {"a = (1, 2)\na[-1] = (8, 9)", "a", "[i:1,i:2,i:8,i:9]"},
        {"a = (1, 2)\na[3] = 7", "a", "[i:1,i:2,v,i:7]"},
        {"v = 5\nv[0] = \"n\"", "v", "[s:n]"},
        {"v = 5\nv[2] = \"n\"", "v", "[v,v,s:n]"},
        {"u[1] = 1", "u", "[v,i:1]"},
        {"a = (0, \"p,q,r\")\na[1][0] = \"z\"", "a", "[i:0,s:z,q,r]"},
        {"a = (0, (1, 2))\na[1][1] = (8, 9)", "a", "[i:0,[i:1,i:8,i:9]]"},
        {"a = (0,)\na[3][1] = 1", "a", "[i:0,v,v,[v,i:1]]"},
        {"n = 4\nn[0][1] = 1", "n", "[[v,i:1]]"},
    });
}

// A one-element value written at 16777218 is 16,777,217 positions beyond its length, one over the
// limit, so nothing changes. A negative index still appends like -1.
TEST_F(ElementTest, WritesBeyondTheGrowthLimitChangeNothing) {
    check({
        {"a = (0,)\na[16777218] = 1", "a", "[i:0]"},
        {"a = (0,)\na[2000000000] = 1", "a", "[i:0]"},
        {"s = \"a\"\ns[16777218] = \"x\"", "s", "s:a"},
        {"v = 5\nv[16777218] = 1", "v", "i:5"},
        {"a = (0,)\na[-5] = 1", "a", "[i:0,i:1]"},
    });
}

// The limit counts positions beyond the current length: exactly 16,777,216
// beyond still grows the list, one more does not; appends are never limited.
TEST(GrowthLimit, Boundary) {
    struct Row {
        int64_t index;
        size_t length;
        bool exceeds;
    };
    // The extreme rows show that a negative index never exceeds the limit. A length at or above
    // the index never does either, even INT64_MAX against SIZE_MAX.
    const Row rows[] = {
        {16777216, 0, false},  {16777217, 0, true},  {16777217, 1, false},
        {16777218, 1, true},   {5, 10, false},       {-1, 0, false},
        {INT64_MIN, 0, false}, {INT64_MAX, 0, true}, {INT64_MAX, SIZE_MAX, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(exceedsGrowthLimit(r.index, r.length), r.exceeds) << r.index << " " << r.length;
    }
}

// Compound forms act on elements as on variables and yield the stored value. ++ on text appends
// "1", and -- appends "-1". INT64_MAX++ wraps to INT64_MIN. Inside parentheses, x ,= 5 on text x
// gives and stores "s5". As a statement on text, it replaces x with the list [i:5].
TEST_F(ElementTest, CompoundAssignments) {
    check({
        {"a = (1, 2)\na[0] += 5", "a", "[i:6,i:2]"},
        {"a = (1, 2)\na[1] -= 5", "a", "[i:1,i:-3]"},
        {"a = (3, 2)\na[0] *= 4", "a", "[i:12,i:2]"},
        {"a = (7, 2)\na[0] /= 2", "a", "[i:3,i:2]"},
        {"a = (7, 2)\na[0] %= 4", "a", "[i:3,i:2]"},
        {"a = (1, 2)\na[1] ,= 7", "a", "[i:1,i:2,i:7]"},
        {"a = (\"x\", 2)\na[0] += \"y\"", "a", "[s:xy,i:2]"},
        {"s = \"a,b\"\ns[1] += \"c\"", "s", "s:a,bc"},
        {"x = 1\ny = (x += 2)", "x + \"/\" + y", "s:3/3"},
        {"x = \"s\"\ny = (x += 2)", "y", "s:s2"},
        {"x = \"s\"\ny = (x ,= 5)", "x + \"/\" + y", "s:s5/s5"},
        {"x = (1,)\ny = (x ,= (2, 3))", "y", "[i:1,i:2,i:3]"},
        {"y = (x = 3)", "x + y", "i:6"},
        {"x = \"s\"\nx ,= 5", "x", "[i:5]"},
        {"x = (1,)\nx ,= (2, 3)", "x", "[i:1,i:2,i:3]"},
        {"x ,= (2, 3)", "x", "[i:2,i:3]"},
        {"x = \"ab\"\ny = x++", "x + \"/\" + y", "s:ab1/ab"},
        {"x = \"ab\"\nx--", "x", "s:ab-1"},
        {"x = 9223372036854775807\nx++", "x", "i:-9223372036854775808"},
        {"x = 1.5\nx++", "x", "r:2.5"},
        {"a = (1, 2)\na[1]++", "a", "[i:1,i:3]"},
    });
}

TEST_F(ElementTest, AppendingWhileTheValueChangesTheVariable) {
    load(R"dic(
        grow { list ,= 1; 0 }
        appendCall { list = (0,); list ,= grow(); list }
        bump { text = text + "!"; "?" }
        concatCall { text = "a"; text = text + bump(); text }
    )dic");
    // The variable is read before the value is computed: what the value
    // did to it meanwhile is overwritten.
    EXPECT_EQ(describe(call("appendCall")), "[i:0,i:0]");
    // bump appends "!" to text, but concatCall had already read "a", so its assignment stores
    // "a?".
    EXPECT_EQ(describe(call("concatCall")), "s:a?");
}

// Two indexes select an inclusive range in either order, clamped to the length, with a start below
// 0 read as 0. A start past the end or an end below the start gives an empty result. A text
// argument after the indexes names the delimiter to split by. Plain text with two numeric indexes
// is sliced by characters, so "hello"[1, 3] is "ell". A scalar gives void.
TEST_F(ElementTest, Ranges) {
    check({
        {"a = (\"a\", \"b\", \"c\", \"d\")", "a[1, 2]", "[s:b,s:c]"},
        {"a = (\"a\", \"b\", \"c\", \"d\")", "a[2, 1]", "[s:b,s:c]"},
        {"a = (\"a\", \"b\", \"c\", \"d\")", "a[1, 99]", "[s:b,s:c,s:d]"},
        {"a = (\"a\", \"b\", \"c\", \"d\")", "a[-5, 0]", "[s:a]"},
        {"a = (\"a\", \"b\", \"c\", \"d\")", "a[0, -1]", "[]"},
        {"a = (\"a\", \"b\")", "a[5, 7]", "[]"},
        {"s = \"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\"", "s[0, 1]", "s:\xE3\x81\x82\xE3\x81\x84"},
        {"s = \"a\xFF"
         "b\"",
         "s[1, 1]", "s:\xC3\xBF"},
        {"s = \"abc\"", "s[1, -1]", "s:"},
        {"s = \"a|b|c\"", "s[1, \"|\"]", "s:b"},
        {"s = \"a,b,c\"", "s[2, \"\"]", "s:c"},
        {"s = \"a,b,c\"", "s[5, \",\"]", "s:"},
        {"s = \"a,b,c,d\"", "s[1, 2, \",\"]", "s:b,c"},
        {"s = \"a|b|c|d\"", "s[2, 9, \"|\"]", "s:c|d"},
        {"", "\"hello\"[1, 3]", "s:ell"},
        {"n = 5", "n[0, 1]", "v"},
    });
}

// A range assignment replaces the selected elements and splices an assigned list. ,= inserts after
// the range instead, and a range past the end pads with void. A reversed range, a range beyond the
// growth limit, and a range write on text change nothing.
TEST_F(ElementTest, RangeAssignments) {
    check({
        {"a = (\"a\", \"b\", \"c\", \"d\")\na[1, 2] = \"x\"", "a", "[s:a,s:x,s:d]"},
        {"a = (\"a\", \"b\", \"c\", \"d\")\na[1, 2] = (\"x\", \"y\", \"z\")", "a",
         "[s:a,s:x,s:y,s:z,s:d]"},
        {"a = (\"a\", \"b\", \"c\", \"d\")\na[1, 2] ,= \"x\"", "a", "[s:a,s:b,s:c,s:x,s:d]"},
        {"a = (\"a\", \"b\")\na[1, 9] = \"x\"", "a", "[s:a,s:x]"},
        {"a = (\"a\", \"b\")\na[1, 9] = (\"x\", \"y\")", "a", "[s:a,s:x,s:y]"},
        {"a = (\"a\",)\na[3, 4] = \"x\"", "a", "[s:a,v,v,s:x]"},
        {"a = (\"a\",)\na[3, 4] = (\"x\", \"y\")", "a", "[s:a,v,v,s:x,s:y]"},
        {"a = (\"a\",)\na[3, 4] ,= \"x\"", "a", "[s:a,v,v,s:x]"},
        {"a = (\"a\", \"b\")\na[0, 9] ,= \"x\"", "a", "[s:a,s:b,s:x]"},
        {"a = (\"a\", \"b\")\na[0, -1] = \"x\"", "a", "[s:a,s:b]"},
        {"a = (\"a\", \"b\")\na[20000000, 20000001] = \"x\"", "a", "[s:a,s:b]"},
        {"a = (\"a\", \"b\")\na[20000000, 20000001] ,= \"x\"", "a", "[s:a,s:b]"},
        {"s = \"abc\"\ns[0, 1] = \"x\"", "s", "s:abc"},
    });
}

// E.Swap exchanges two values passed by reference with &, including a list element and locals. If
// either argument lacks &, nothing changes.
TEST_F(ElementTest, Swap) {
    check({
        {"a = 1\nb = 2\nE.Swap(&a, &b)", "a + \"/\" + b", "s:2/1"},
        {"a = (1, 2)\nb = 9\nE.Swap(&a[0], &b)", "b", "i:1"},
        {"a = (1, 2)\nb = 9\nE.Swap(&a[0], &b)", "a", "[i:9,i:2]"},
        {"a = 1\nb = 2\nE.Swap(a, &b)", "a + \"/\" + b", "s:1/2"},
        {"_a = 1\n_b = 2\nE.Swap(&_a, &_b)", "_a + \"/\" + _b", "s:2/1"},
    });
}
