/*
 * Checks formatPrintf, which expands a printf-style format against script values starting at a
 * given argument index, by comparing its output with snprintf for the same conversion. Further
 * tests pin how values are coerced for each conversion, that missing values count as zero or
 * empty, and that unsupported specs are copied as written. Others cover the 255-byte cap on
 * numeric conversions, zero bytes, and widths beyond the C library's range.
 */
#include "builtins/printf_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the C library gives for one conversion of a value.
template <typename T>
std::string cFormat(const char* format, T value) {
    // n is the length snprintf reports, and 512 bytes cover the widths in the tables that call
    // this.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, static_cast<size_t>(n));
}

// The format text takes index 0, so the values start at the first index, 1.
std::string format(const std::string& text, std::vector<Value> args) {
    args.insert(args.begin(), Value(text));
    return formatPrintf(text, args, 1);
}

TEST(FormatPrintf, IntegerConversionsMatchTheCLibrary) {
    struct Case {
        const char* ours;
        const char* c;
    };
    const Case cases[] = {
        {"%d", "%lld"},         {"%i", "%lli"},         {"%5d", "%5lld"},
        {"%-5d|", "%-5lld|"},   {"%+d", "%+lld"},       {"% d", "% lld"},
        {"%05d", "%05lld"},     {"%.3d", "%.3lld"},     {"%8.3d", "%8.3lld"},
        {"%-+08.2d", "%-+08.2lld"}, {"%.0d", "%.0lld"}, {"%o", "%llo"},
        {"%#o", "%#llo"},       {"%u", "%llu"},         {"%x", "%llx"},
        {"%#x", "%#llx"},       {"%X", "%llX"},         {"%#010X", "%#010llX"},
        {"%.d", "%.lld"},       {"%+-0 #6u", "%+-0 #6llu"},
    };
    // INT32_MIN and INT32_MAX test the edges of the 32-bit form that %d reads.
    const int32_t values[] = {0, 1, -1, 42, -42, 255, INT32_MAX, INT32_MIN};
    for (const Case& c : cases) {
        for (int32_t v : values) {
            // Signed conversions compare against long long. The others take the value
            // sign-extended to 64 bits and read as unsigned, so -1 prints as ffffffffffffffff.
            const bool isSigned = std::string(c.c).find_first_of("di") != std::string::npos;
            const std::string expected =
                isSigned ? cFormat(c.c, static_cast<long long>(v))
                         : cFormat(c.c, static_cast<unsigned long long>(static_cast<int64_t>(v)));
            EXPECT_EQ(format(c.ours, {Value(v)}), expected) << c.ours << " " << v;
        }
    }
}

// -0.0 checks that the sign of zero is kept as C keeps it.
TEST(FormatPrintf, RealConversionsMatchTheCLibrary) {
    const char* specs[] = {"%f",   "%.2f",  "%10.3f", "%-10.1f|", "%+f",  "%F",   "%e",
                           "%.0e", "%E",    "%g",     "%G",       "%#g",  "%.10g", "%05.1f",
                           "% .3e", "%#.0f", "%.f",   "%20.15g"};
    const double values[] = {0.0, -0.0, 3.14159, -2.5, 1e20, 1e-5, 123456789.0, 0.1,
                             1.0 / 3.0};
    for (const char* spec : specs) {
        for (double v : values)
            EXPECT_EQ(format(spec, {Value(v)}), cFormat(spec, v)) << spec << " " << v;
    }
}

// Precision counts bytes, so the three-byte character is cut like any other bytes.
TEST(FormatPrintf, TextAndCharacterConversionsMatchTheCLibrary) {
    const char* textSpecs[] = {"%s", "%5s", "%-5s|", "%.2s", "%.s", "%8.3s", "%-8.3s|"};
    for (const char* spec : textSpecs) {
        for (const char* text : {"", "ab", "abcdef", "\xE3\x81\x82"})
            EXPECT_EQ(format(spec, {Value(text)}), cFormat(spec, text)) << spec << " " << text;
    }
    for (const char* spec : {"%c", "%3c", "%-3c|"}) {
        // Only the low byte is printed, so 321 gives the same character as 65.
        for (int32_t code : {65, 97, 321, 0x7F})
            EXPECT_EQ(format(spec, {Value(code)}), cFormat(spec, code & 0xFF)) << spec << code;
    }
}

TEST(FormatPrintf, ValuesAreReadInTheirConversionsForm) {
    // %d takes the 32-bit form, sign-extended; %x and %u print it as 64 bits.
    EXPECT_EQ(format("%d", {Value(int64_t{4294967296})}), "0");
    // 4294967295 has all 32 low bits set and so reads as -1.
    EXPECT_EQ(format("%d", {Value(int64_t{4294967295})}), "-1");
    EXPECT_EQ(format("%x|%u", {Value(-1), Value(-1)}), "ffffffffffffffff|18446744073709551615");
    // A text gives its leading digits, or 0 when it has none, and a real is cut toward zero.
    EXPECT_EQ(format("%d|%d|%d", {Value("12abc"), Value(2.9), Value("x")}), "12|2|0");
    EXPECT_EQ(format("%f|%g", {Value("2.5"), Value(int32_t{3})}), "2.500000|3");
    // %s prints numbers as text and void as nothing.
    EXPECT_EQ(format("%s|%s|%s", {Value(int32_t{7}), Value(0.5), Value()}), "7|0.5|");
    const Value oneElement(Value::Array{Value("only")});
    // A one-element array stands for its element.
    EXPECT_EQ(format("%s", {oneElement}), "only");
}

TEST(FormatPrintf, EachConversionTakesOneValueAndMissingOnesAreZero) {
    EXPECT_EQ(format("%d %d", {Value(5)}), "5 0");
    // With no values, %s and %c give nothing while %f and %x print zero.
    EXPECT_EQ(format("%s|%f|%c|%x", {}), "|0.000000||0");
    // Extra values are ignored.
    EXPECT_EQ(format("%d", {Value(1), Value(2)}), "1");
    // The first index is honoured.
    const std::vector<Value> args{Value("a"), Value("b"), Value("c")};
    // Index 1 skips a, and index 3 is past the end, so both conversions get empty text.
    EXPECT_EQ(formatPrintf("%s%s", args, 1), "bc");
    EXPECT_EQ(formatPrintf("%s%s", args, 3), "");
}

// Length modifiers, %n, %p, %a, %*, unknown letters and unfinished specs are copied as written and
// take no value, so the following %d still gets 5, while %% gives one percent sign.
TEST(FormatPrintf, OtherCharactersAreCopiedWithoutTakingAValue) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"100%", "100%"},          {"%%d", "%d"},           {"%ld %d", "%ld 5"},
        {"%lld", "%lld"},          {"%hd", "%hd"},          {"%n|%d", "%n|5"},
        {"%p %a %A", "%p %a %A"},  {"%*d", "%*d"},          {"%-08.3q%d", "%-08.3q5"},
        {"%5", "%5"},              {"a%-+0", "a%-+0"},      {"%.", "%."},
        {"%%%d%%", "%5%"},         {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.format, {Value(5)}), c.expected) << c.format;
}

// With width 300 the right-justified 1 falls beyond the first 255 bytes and is lost, while %s
// keeps all 300 characters and a 5000-byte text whole.
TEST(FormatPrintf, NumericConversionsStopAt255BytesAndTextsAreNeverCut) {
    // The first 255 bytes of the conversion are kept.
    EXPECT_EQ(format("%300d|", {Value(1)}), std::string(255, ' ') + "|");
    EXPECT_EQ(format("%-300d|", {Value(1)}), "1" + std::string(254, ' ') + "|");
    EXPECT_EQ(format("%.300f", {Value(1.0)}).size(), 255u);
    EXPECT_EQ(format("%-300c|", {Value(65)}), "A" + std::string(254, ' ') + "|");
    EXPECT_EQ(format("%300s", {Value("x")}), std::string(299, ' ') + "x");
    const std::string longText(5000, 'z');
    EXPECT_EQ(format("<%s>", {Value(longText)}), "<" + longText + ">");
}

// The first 255 bytes of what the C library gives, however long that is.
template <typename T>
std::string cFirst255(const char* format, T value) {
    // A null buffer of size 0 only measures. The second call writes with room for the terminator
    // before the cut.
    const int n = std::snprintf(nullptr, 0, format, value);
    std::string whole(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(whole.data(), whole.size(), format, value);
    return whole.substr(0, std::min(static_cast<size_t>(n), size_t{255}));
}

// The cap must keep exactly the bytes snprintf would start with, whatever padding, sign or
// precision fills them.
TEST(FormatPrintf, HugeWidthsAndPrecisionsGiveTheCLibrarysFirstBytes) {
    for (const char* spec : {"%5000d", "%-5000d", "%05000d", "%+05000d", "%.5000d", "%5000.4000d"}) {
        for (int32_t v : {7, -7})
            EXPECT_EQ(format(spec, {Value(v)}), cFirst255(spec, static_cast<long long>(v))) << spec;
    }
    for (const char* spec : {"%.5000f", "%.5000e", "%.5000g", "%#.5000g", "%6000.5000f", "%-6000f",
                             "%06000.2f"}) {
        for (double v : {0.1, -1e308, 5e-324, 2.0 / 3.0})
            EXPECT_EQ(format(spec, {Value(v)}), cFirst255(spec, v)) << spec << " " << v;
    }
    // Widths the C library would spend seconds padding come back at once.
    EXPECT_EQ(format("%2000000000d|", {Value(1)}), std::string(255, ' ') + "|");
    EXPECT_EQ(format("%-2000000000x|", {Value(255)}), "ff" + std::string(253, ' ') + "|");
    // The 255 bytes are "0." followed by a 5 and 252 zeros.
    EXPECT_EQ(format("%.2000000000f", {Value(0.5)}), "0." + std::string(253, '0').replace(0, 1, "5"));
}

// A zero character adds no byte, and 256 reaches zero through its low byte. Width padding still
// counts the character, so %3c gives two spaces.
TEST(FormatPrintf, AZeroCharacterContributesNothing) {
    EXPECT_EQ(format("[%c]", {Value(0)}), "[]");
    EXPECT_EQ(format("[%c]", {Value(256)}), "[]");
    EXPECT_EQ(format("[%3c]", {Value(0)}), "[  ]");
    // A text is formatted up to its first zero byte.
    EXPECT_EQ(format("[%s]", {Value(std::string("ab\0cd", 5))}), "[ab]");
}

TEST(FormatPrintf, WidthsBeyondTheCLibrarysRangeLeaveNoGarbage) {
    // The C library refuses a width that does not fit an int: a numeric
    // conversion then gives nothing and a text conversion its text as it is.
    EXPECT_EQ(format("[%99999999999d]", {Value(7)}), "[]");
    EXPECT_EQ(format("[%99999999999s]", {Value("t")}), "[t]");
}

}  // namespace
