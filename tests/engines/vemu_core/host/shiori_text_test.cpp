/*
 * Checks the SHIORI text helpers by comparing whole values: parsing a response into status,
 * headers and value, building a request from method, id, headers and references, and the two id
 * checks. One decides whether an event's value is a numeric control value; the other decides
 * whether a NOTIFY's return is dropped. Each check is table-driven or one exact string, so any
 * change in header order or default headers fails at once.
 */
#include "host/shiori_text.h"

#include <gtest/gtest.h>

namespace {

// One response text, with the status, the full header map and the Value that parsing it must give.
struct ResponseCase {
    const char* text;
    int32_t status;
    HeaderMap headers;
    const char* value;
};

TEST(ShioriResponse, StatusHeadersAndValueAreReadUpToTheFirstEmptyLine) {
    // These cases set the rules. Status is the leading signed digits of the second space-separated
    // word of the first line: 12ab gives 12, while an empty word, letters or a value outside int32
    // such as 2147483648 give 0. Charset starts as UTF-8, and only that exact spelling replaces
    // it. A header splits at its first colon and loses one following space, and a line without a
    // colon is skipped. A later header replaces an earlier one. Reading stops at the first empty
    // line. Lines break only at CR LF.
    const std::vector<ResponseCase> cases = {
        {"SHIORI/3.0 200 OK\r\nValue: hi\r\n\r\n",
         200,
         {{"Charset", "UTF-8"}, {"Value", "hi"}},
         "hi"},
        {"SHIORI/3.0 204 No Content\r\n\r\n", 204, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 204", 204, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0  200 OK\r\n\r\n", 0, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 abc OK\r\n\r\n", 0, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 -5 Odd\r\n\r\n", -5, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 +7 Odd\r\n\r\n", 7, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 2147483647 Max\r\n", 2147483647, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 -2147483648 Min\r\n", INT32_MIN, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 2147483648 Over\r\n", 0, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 99999999999999999999 Over\r\n", 0, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0 12ab OK\r\n", 12, {{"Charset", "UTF-8"}}, ""},
        {"SHIORI/3.0\r\nValue: x\r\n", 0, {{"Charset", "UTF-8"}, {"Value", "x"}}, "x"},
        {"", 0, {{"Charset", "UTF-8"}}, ""},
        {"\r\nValue: x\r\n", 0, {{"Charset", "UTF-8"}}, ""},
        {"S 200\r\nValue: a\r\nValue: b\r\n\r\nValue: c\r\n",
         200,
         {{"Charset", "UTF-8"}, {"Value", "b"}},
         "b"},
        {"S 200\r\ncharset: Shift_JIS\r\n",
         200,
         {{"Charset", "UTF-8"}, {"charset", "Shift_JIS"}},
         ""},
        {"S 200\r\nCharset: Shift_JIS\r\n", 200, {{"Charset", "Shift_JIS"}}, ""},
        {"S 200\r\nX:  two\r\nY:\r\nZ:a:b\r\nno colon\r\n",
         200,
         {{"Charset", "UTF-8"}, {"X", " two"}, {"Y", ""}, {"Z", "a:b"}},
         ""},
        {"S 200\r\nvalue: lower\r\n", 200, {{"Charset", "UTF-8"}, {"value", "lower"}}, ""},
        {"S 200\nValue: lf only\n", 200, {{"Charset", "UTF-8"}}, ""},
    };
    // Each field is checked on its own and tagged with the input, so a failing case names itself;
    // value follows only the exact-case Value header, as the value: lower case shows.
    for (const ResponseCase& c : cases) {
        const ShioriResponse r = parseShioriResponse(c.text);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.headers, c.headers) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
    }
}

// The request starts with the Charset, Sender, SenderType and SecurityLevel defaults, then ID,
// then caller headers, then the ReferenceN lines. A caller header replaces a default of the same
// name in any case, so charset drops Charset and prints after ID. A caller's Id overrides the id
// argument. An empty method still leaves its space before SHIORI/3.0.
TEST(ShioriRequest, CallerHeadersReplaceDefaultsAndGiveTheId) {
    EXPECT_EQ(buildShioriRequest("GET", "x", {{"charset", "Shift_JIS"}, {"Id", "OnBoot"}}, {"a"}),
              "GET SHIORI/3.0\r\nSender: Tavra\r\nSenderType: Plugin\r\nSecurityLevel: "
              "local\r\nID: OnBoot\r\ncharset: Shift_JIS\r\nReference0: a\r\n\r\n");
    EXPECT_EQ(buildShioriRequest("", "OnBoot", {}, {}),
              " SHIORI/3.0\r\nCharset: UTF-8\r\nSender: Tavra\r\nSenderType: Plugin\r\n"
              "SecurityLevel: local\r\nID: OnBoot\r\n\r\n");
    // Headers come in byte order; a second spelling of a name written already
    // and every "id" spelling are dropped; the first "id" in byte order wins.
    EXPECT_EQ(
        buildShioriRequest(
            "NOTIFY", "x",
            {{"ID", "first"}, {"id", "second"}, {"SENDER", "me"}, {"sender", "other"}, {"B", "b"}},
            {"r0", "r1", "r2"}),
        "NOTIFY SHIORI/3.0\r\nCharset: UTF-8\r\nSenderType: Plugin\r\nSecurityLevel: "
        "local\r\nID: first\r\nB: b\r\nSENDER: me\r\nReference0: r0\r\nReference1: "
        "r1\r\nReference2: r2\r\n\r\n");
}

// The id must begin with a case-sensitive On, and On alone counts, but OnTranslate does not. The
// value, trimmed of spaces, tabs, CR and LF, must be one finite number in full. Decimals,
// exponents and 0x hex pass; trailing text, inf, nan, an overflowing 1e999, blank text and an
// inner space fail.
TEST(NumericEventControlValue, OnlyWholeFiniteNumbersOfEventsCount) {
    const std::vector<std::tuple<const char*, const char*, bool>> cases = {
        {"OnTimer", " 12.5\r\n", true},
        {"OnTimer", "0", true},
        {"OnTimer", "-3", true},
        {"OnTimer", "1e3", true},
        {"OnTimer", "0x1A", true},
        {"OnTimer", "\t7\t", true},
        {"OnTimer", "12abc", false},
        {"OnTimer", "inf", false},
        {"OnTimer", "nan", false},
        {"OnTimer", "1e999", false},
        {"OnTimer", "", false},
        {"OnTimer", " \r\n", false},
        {"OnTimer", "1 2", false},
        {"OnTranslate", "12", false},
        {"Timer", "12", false},
        {"On", "12", true},
        {"O", "12", false},
        {"onTimer", "12", false},
    };
    for (const auto& [id, value, expected] : cases)
        EXPECT_EQ(isNumericEventControlValue(id, value), expected) << id << " [" << value << "]";
    // This view holds "1" and then a NUL byte, two bytes in all; it fails, so the check reads the
    // view's whole length, not just the text before the NUL.
    EXPECT_FALSE(isNumericEventControlValue("OnTimer", std::string_view("1\0", 2)));
}

// An exact, case-sensitive lookup: the lowercased OnNotifyOSInfo and the empty id both miss.
TEST(NotifyReturnIgnored, MatchesExactIdsOnly) {
    EXPECT_TRUE(isNotifyReturnIgnored("OnNotifyOSInfo"));
    EXPECT_TRUE(isNotifyReturnIgnored("installedghostname"));
    EXPECT_TRUE(isNotifyReturnIgnored("enable_debug"));
    EXPECT_FALSE(isNotifyReturnIgnored("onnotifyosinfo"));
    EXPECT_FALSE(isNotifyReturnIgnored("OnBoot"));
    EXPECT_FALSE(isNotifyReturnIgnored(""));
}

}  // namespace
