/*
 * Checks how preprocessDirectives rewrites text: a `#define NAME VALUE` line at the start of a
 * line replaces NAME on every later line, and `#globaldefine` entries go into the caller's
 * DefineList. The first test runs a table of cases, each with a fresh list, and checks both the
 * output and that no local define reaches that list. The second test passes one list through
 * several calls, so global entries carry over from one call to the next while local ones do not.
 */
#include "host/directive_preprocessor.h"

#include <gtest/gtest.h>

namespace {

// One table row: a label used in failure messages, the input text, and the exact text expected
// back.
struct Case {
    const char* name;
    const char* text;
    const char* expected;
};

TEST(DirectivePreprocessor, DefinesReplaceTextOnLaterLinesOnly) {
    const std::vector<Case> cases = {
        {"plain", "#define A B\nA A\n", "#define A B\nB B\n"},
        {"not before its line", "A\n#define A B\nA", "A\n#define A B\nB"},
        {"empty value removes", "#define NAME\nxNAMEy\n", "#define NAME\nxy\n"},
        {"tabs", "#define\tA\tB\nA\n", "#define\tA\tB\nB\n"},
        {"value keeps inner and trailing blanks", "#define A b  c  \nA.\n",
         "#define A b  c  \nb  c  .\n"},
        {"carriage returns cut from the value", "#define A B\r\nA\r\n", "#define A B\r\nB\r\n"},
        {"carriage return cut from a lone name", "#define A\r\nxAx\r\n", "#define A\r\nxx\r\n"},
        {"no blank after the keyword", "#defineA B\nA\n", "#defineA B\nA\n"},
        {"not in column 0", " #define A B\nA\n", " #define A B\nA\n"},
        {"case matters", "#DEFINE A B\nA\n", "#DEFINE A B\nA\n"},
        {"no name", "#define   \nA\n", "#define   \nA\n"},
        {"value is not searched again", "#define A AB\nA A\n", "#define A AB\nAB AB\n"},
        {"later definitions see earlier values", "#define X Y\n#define Y Z\nX\n",
         "#define X Y\n#define Y Z\nZ\n"},
        {"earlier definitions do not see later values", "#define Y Z\n#define X Y\nX\n",
         "#define Y Z\n#define X Y\nY\n"},
        {"directive lines are never substituted", "#define A B\n#define C A\nC\n",
         "#define A B\n#define C A\nA\n"},
        {"inside strings and comments", "#define A B\n\"A\" // A\n", "#define A B\n\"B\" // B\n"},
        {"case-sensitive match", "#define A B\na A\n", "#define A B\na B\n"},
        {"no definitions", "x\r\ny", "x\r\ny"},
        {"a later line after other hashes", "x # c\n# note\n#define A B\nA",
         "x # c\n# note\n#define A B\nB"},
        {"a directive word inside a line", "A #define A B\nA\n", "A #define A B\nA\n"},
        {"a directive on the last line", "A\n#define A B", "A\n#define A B"},
        {"empty text", "", ""},
    };
    // A new list for each case keeps one case's definitions from reaching the next.
    for (const Case& c : cases) {
        DefineList globals;
        EXPECT_EQ(preprocessDirectives(c.text, globals), c.expected) << c.name;
        // A plain `#define` stays local to its call and never adds an entry to the global list.
        EXPECT_TRUE(globals.empty()) << c.name;
    }
}

TEST(DirectivePreprocessor, GlobalDefinesComeFirstAndOutliveTheirFile) {
    DefineList globals;
    // G is defined locally first, yet the later line expands to the global value, so global
    // entries win over local ones of the same name.
    EXPECT_EQ(preprocessDirectives("#define G local\n#globaldefine G global\nG\n", globals),
              "#define G local\n#globaldefine G global\nglobal\n");
    // Only the `#globaldefine` entry is kept, with its name and value split at the first blank.
    ASSERT_EQ(globals, (DefineList{{"G", "global"}}));
    // A later file sees the global definition but not the local one.
    EXPECT_EQ(preprocessDirectives("G\n#define L x\nL\n", globals), "global\n#define L x\nx\n");
    // L was defined only in the previous call's text, so here it is left as it is.
    EXPECT_EQ(preprocessDirectives("L\n", globals), "L\n");
    // A tab after the keyword works as a separator, and the blanks before the value are skipped.
    // The blank inside the value stays, and the trailing carriage return is cut, giving the value
    // "h h".
    EXPECT_EQ(preprocessDirectives("#globaldefine\tH  h h\r\n", globals),
              "#globaldefine\tH  h h\r\n");
    // A new global entry is added after the existing ones, in the order it was defined.
    EXPECT_EQ(globals, (DefineList{{"G", "global"}, {"H", "h h"}}));
}

}  // namespace
