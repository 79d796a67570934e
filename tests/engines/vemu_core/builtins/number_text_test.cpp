/*
 * Checks which texts looksLikeInteger and looksLikeReal accept, and how autoConvert turns a string
 * Value into an INT or a REAL or leaves it a STRING, with its second argument asking for exact
 * conversion. Integers are plain signed digits within the 64-bit range, and reals need exactly one
 * point. Exponents, hex, spaces, inf and nan are refused by both checks.
 */
#include "builtins/number_text.h"

#include <gtest/gtest.h>

namespace {

// The range is checked by value, so the positive 2^63 is refused while its negative is accepted,
// and more than 19 digits are refused even when the value is small.
TEST(NumberText, IntegerAndRealShapes) {
    struct Case {
        const char* text;
        bool integer;
        bool real;
    };
    const Case cases[] = {
        {"0", true, false},
        {"-12", true, false},
        {"+5", true, false},
        {"007", true, false},
        {"9223372036854775807", true, false},
        {"-9223372036854775808", true, false},
        {"9223372036854775808", false, false},  // 19 digits beyond the range
        {"00000000000000000001", false, false},  // 20 digits
        {"1.", false, true},
        {".5", false, true},
        {"-.5", false, true},
        {"+1.50", false, true},
        {"123456789012345678901234.5", false, true},
        {".", false, false},
        {"1.2.3", false, false},
        {"1e5", false, false},
        {"", false, false},
        {"+", false, false},
        {" 5", false, false},
        {"5 ", false, false},
        {"0x1F", false, false},
        {"inf", false, false},
        {"nan", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(looksLikeReal(c.text), c.real) << c.text;
    }
}

// With 400 zeros, huge lies beyond the largest double and tiny below the smallest, so neither is
// taken as a real and autoConvert keeps the text.
TEST(NumberText, RealsThatCannotBeReadStayTexts) {
    const std::string huge = "1" + std::string(400, '0') + ".5";
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_FALSE(looksLikeReal(huge));
    EXPECT_FALSE(looksLikeReal(tiny));
    EXPECT_EQ(autoConvert(Value(huge), false).getType(), ValueType::STRING);
}

// Loose conversion takes any number it recognises. Exact conversion keeps the string when the
// number would not print back as the same text, so leading zeros, a plus sign, -0, a trailing zero
// or point and seven decimals all stay strings.
TEST(NumberText, ExactConversionKeepsTextsThatWouldReadBackDifferently) {
    struct Case {
        const char* text;
        ValueType loose;
        ValueType exact;
    };
    const Case cases[] = {
        {"42", ValueType::INT, ValueType::INT},
        {"-3", ValueType::INT, ValueType::INT},
        {"007", ValueType::INT, ValueType::STRING},
        {"+5", ValueType::INT, ValueType::STRING},
        {"-0", ValueType::INT, ValueType::STRING},
        {"1.5", ValueType::REAL, ValueType::REAL},
        {"1.50", ValueType::REAL, ValueType::STRING},
        {"1.", ValueType::REAL, ValueType::STRING},
        {"0.1234567", ValueType::REAL, ValueType::STRING},
        {"abc", ValueType::STRING, ValueType::STRING},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(autoConvert(Value(c.text), false).getType(), c.loose) << c.text;
        EXPECT_EQ(autoConvert(Value(c.text), true).getType(), c.exact) << c.text;
    }
    // Loose conversion also gives the numbers themselves, not only their kinds.
    EXPECT_EQ(autoConvert(Value("-12"), false).asInt64(), -12);
    EXPECT_EQ(autoConvert(Value(".5"), false).asReal(), 0.5);
    // Values that are not strings come back as they are.
    EXPECT_EQ(autoConvert(Value(2.5), true).getType(), ValueType::REAL);
    // A void Value stays void.
    EXPECT_TRUE(autoConvert(Value(), false).isVoid());
}

}  // namespace
