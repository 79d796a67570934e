/*
 * Checks the SAORI response parser and request builder against literal texts. A parameterized
 * table runs each response through parseSaoriAnswer and compares its result and its ordered
 * values. A separate test pins the exact bytes buildSaoriRequest produces. The table fixes the
 * parsing rules: lines split only on CR LF, the first line is a status line and never a header,
 * header names fold case, and one blank or tab after the colon is dropped. Reading stops at the
 * first empty line.
 */
#include "builtins/saori_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: a label shown when the case fails, the raw response text, and the result and
// ordered value list parseSaoriAnswer should give for it.
struct AnswerCase {
    const char* what;
    std::string response;
    std::string result;
    std::vector<std::string> values;
};

class SaoriAnswerText : public ::testing::TestWithParam<AnswerCase> {};

// SCOPED_TRACE attaches the row's label to every failed expectation, because the generated test
// names carry only the row index.
TEST_P(SaoriAnswerText, ResultAndValues) {
    const AnswerCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const SaoriAnswer answer = parseSaoriAnswer(c.response);
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.values, c.values);
}

// Value numbers are parsed as numbers and sorted, so Value2, Value10 and Value0 give a, c, d.
// Value01 sorts before Value1 in byte order, so Value1's "one" is kept. 2147483647 is accepted and
// anything larger is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, SaoriAnswerText,
    ::testing::Values(
        AnswerCase{"plain",
                   "SAORI/1.0 200 OK\r\nResult: 5\r\nValue0: a\r\nValue1: b\r\n\r\n",
                   "5",
                   {"a", "b"}},
        AnswerCase{"only one blank is dropped", "SAORI/1.0 200 OK\r\nresult:  7\r\n\r\n", " 7", {}},
        AnswerCase{
            "a tab counts as the blank", "SAORI/1.0 200 OK\r\nResult:\tx \r\n\r\n", "x ", {}},
        AnswerCase{"no blank", "SAORI/1.0 200 OK\r\nResult:x\r\n\r\n", "x", {}},
        AnswerCase{
            "bare line feeds split nothing", "SAORI/1.0 200 OK\nResult: 5\nValue0: a\n\n", "", {}},
        AnswerCase{"lone carriage returns stay in the value", "S\r\nResult: a\rb\r\n", "a\rb", {}},
        AnswerCase{"names fold case", "S\r\nRESULT: r\r\nVALUE0: v\r\n", "r", {"v"}},
        AnswerCase{"the later header wins",
                   "S\r\nResult: 1\r\nresult: 2\r\nValue0: a\r\nvalue0: b\r\n",
                   "2",
                   {"b"}},
        AnswerCase{"values by number, gaps closed",
                   "S\r\nValue2: c\r\nValue10: d\r\nValue0: a\r\n\r\n",
                   "",
                   {"a", "c", "d"}},
        AnswerCase{"leading zeros name the same number, the later name in byte order wins",
                   "S\r\nValue1: one\r\nValue01: zero-one\r\nValue2: two\r\n",
                   "",
                   {"one", "two"}},
        AnswerCase{"names that are no value headers",
                   "S\r\nValue: x\r\nValuex: y\r\nValue-1: z\r\nValue 1: w\r\nValue1x: v\r\n"
                   " Value3: u\r\nValue4 : t\r\n",
                   "",
                   {}},
        AnswerCase{"the largest number and one beyond it",
                   "S\r\nValue2147483647: last\r\nValue2147483648: gone\r\n"
                   "Value99999999999999999999: gone\r\nValue0: first\r\n",
                   "",
                   {"first", "last"}},
        AnswerCase{"reading stops at the first empty line",
                   "S\r\nValue0: a\r\n\r\nResult: late\r\nValue1: late\r\n",
                   "",
                   {"a"}},
        AnswerCase{
            "lines without a colon are skipped", "S\r\njunk\r\nResult: ok\r\n\r\n", "ok", {}},
        AnswerCase{"the value runs to the end of the line, colons included",
                   "S\r\nResult: a: b:c\r\n",
                   "a: b:c",
                   {}},
        AnswerCase{"a last line without CR LF counts", "S\r\nResult: tail", "tail", {}},
        AnswerCase{"the status line is never a header", "Result: first\r\n", "", {}},
        AnswerCase{"nothing at all", "", "", {}},
        AnswerCase{"an empty value", "S\r\nResult:\r\nValue0:\r\n", "", {""}},
        AnswerCase{"a header name is not trimmed", "S\r\nResult : x\r\n", "", {}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
        // gtest test names may hold only letters, digits and underscores, and the labels contain
        // spaces and punctuation, so names are built from the index.
        return "Case" + std::to_string(info.index);
    });

// Arguments are numbered from zero, and each goes on its own CR LF line after the fixed status and
// Charset lines. An empty line ends the request, even when there are no arguments.
TEST(SaoriRequestText, ArgumentsAreNumberedFromZeroAndSentAsGiven) {
    EXPECT_EQ(buildSaoriRequest({}), "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\n\r\n");
    EXPECT_EQ(buildSaoriRequest({"1", "x"}),
              "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\nArgument0: 1\r\nArgument1: x\r\n\r\n");
    // No escaping: a line break inside an argument goes out as it is.
    EXPECT_EQ(buildSaoriRequest({"a\r\nb", ""}),
              "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\nArgument0: a\r\nb\r\nArgument1: \r\n\r\n");
}

}  // namespace
