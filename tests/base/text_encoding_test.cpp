/*
 * Checks the Base64 and URL percent codings and the choice between them by a kind word. Encoding
 * follows fixed rules, with "+" for a space and a kept "~" as options; decoding never fails but
 * reads malformed text by the rules the cases show. textEncodingKindFromName maps a word to a
 * TextEncodingKind, which encodeText and decodeText then follow.
 */
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

TEST(Base64, EncodesWithPadding) {
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},        {"a", "YQ=="},        {"ab", "YWI="},
        {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {std::string("\0\xFF\xFE", 3), "AP/+"},
    };
    // Each three bytes become four characters and a last group of one or two bytes is padded with
    // "=" to four, so "a" gives "YQ==" and "abcd" gives "YWJjZA==".
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64::encode(bytes), text) << text;
    }
}

// Traced for "YW\nJ": Y, W, newline and J carry 24, 22, 0 and 9, whose 24 bits split into 0x61,
// 0x60 and 0x09. A NUL ends the text like "=", so "YWJj\0ZA==" gives only "abc".
TEST(Base64, DecodesEvenMalformedTextQuietly) {
    const std::pair<std::string, std::string> cases[] = {
        {"YWI=", "ab"},
        {"YW", "a"},  // a byte needs both characters that carry its bits
        {"Y", ""},
        {"YWJj", "abc"},
        {"YWJjZA==", "abcd"},
        {"YWJjZA", "abcd"},
        {"YQ==YWI=", "a"},  // stops at the first "="
        {std::string("YWJj\0ZA==", 9), "abc"},
        {"", ""},
        {"AP/+", std::string("\0\xFF\xFE", 3)},
        // Characters outside the alphabet are not skipped but count as 0.
        {"YW\nJ", "a`\x09"},
        {"-_-_", std::string(3, '\0')},
        // A byte above 0x7F reads as the character of its low seven bits ("Y" | 0x80).
        {"\xD9WI=", "ab"},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(Base64::decode(text), bytes) << text;
    }
}

TEST(Base64, RoundTripsEveryByte) {
    const std::string bytes = allBytes();
    for (size_t n = 0; n <= 5; ++n) {
        // Each part ends at byte 0xFF and has 250 to 255 bytes, so every remainder modulo 3, and
        // with it every padding, is tried.
        const std::string part = bytes.substr(bytes.size() - n - 250, 250 + n);
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part);
    }
}

// Letters, digits, "_", "-" and "." pass; every other byte, "+" and "%" included, becomes "%" and
// two uppercase hex digits. With plus set a space becomes "+" instead of "%20".
TEST(UrlEncoding, EncodesAllButUnreservedBytes) {
    struct Case {
        std::string bytes;
        bool plus;
        Tilde tilde;
        const char* text;
    };
    const Case cases[] = {
        {"a b~", true, Tilde::Encoded, "a+b%7E"},
        {"a b", false, Tilde::Encoded, "a%20b"},
        {"AZaz09_-.", true, Tilde::Encoded, "AZaz09_-."},
        {"+/%?&=*", true, Tilde::Encoded, "%2B%2F%25%3F%26%3D%2A"},
        {"\xE3\x81\x82", false, Tilde::Encoded, "%E3%81%82"},
        {std::string("\0\n", 2), false, Tilde::Encoded, "%00%0A"},
        {"", true, Tilde::Encoded, ""},
        // Keeping "~" changes that byte alone.
        {"a b~", true, Tilde::Kept, "a+b~"},
        {"a b~", false, Tilde::Kept, "a%20b~"},
        {"AZaz09_-.~+/%", false, Tilde::Kept, "AZaz09_-.~%2B%2F%25"},
        {"\x7E\xFE", true, Tilde::Kept, "~%FE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlEncode(c.bytes, c.plus, c.tilde), c.text) << c.text;
    }
}

// Hex digits of either case are decoded; a "%" without two hex digits after it is copied as it is
// and scanning goes on at the next character, so "%%41" gives "%A". Only with plus set does "+"
// become a space.
TEST(UrlEncoding, DecodesWellFormedEscapesAndCopiesTheRest) {
    struct Case {
        const char* text;
        bool plus;
        std::string bytes;
    };
    const Case cases[] = {
        {"a+b%41%4", true, "a bA%4"},
        {"a+b", false, "a+b"},
        {"%e3%81%82", false, "\xE3\x81\x82"},
        {"%", true, "%"},
        {"%4", true, "%4"},
        {"%41", true, "A"},
        {"%G1%41", true, "%G1A"},
        {"%%41", true, "%A"},
        {"100%", true, "100%"},
        {"%00", false, std::string(1, '\0')},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlDecode(c.text, c.plus), c.bytes) << c.text;
    }
}

TEST(UrlEncoding, RoundTripsEveryByte) {
    const std::string bytes = allBytes();
    // The two-argument calls leave the tilde choice to its default.
    EXPECT_EQ(urlDecode(urlEncode(bytes, true), true), bytes);
    EXPECT_EQ(urlDecode(urlEncode(bytes, false), false), bytes);
}

TEST(TextEncodingKind, KindWordChoosesTheForm) {
    // By these cases the word is read without regard to case: the whole word "url", or any word
    // holding "url+", gives UrlPlus, "base64" alone gives Base64, and anything else, the empty
    // word and "url " included, gives UrlPercent.
    const std::pair<const char*, TextEncodingKind> cases[] = {
        {"url", TextEncodingKind::UrlPlus},        {"URL", TextEncodingKind::UrlPlus},
        {"URL+", TextEncodingKind::UrlPlus},       {"myurl+x", TextEncodingKind::UrlPlus},
        {"percent", TextEncodingKind::UrlPercent}, {"form", TextEncodingKind::UrlPercent},
        {"url ", TextEncodingKind::UrlPercent},    {"", TextEncodingKind::UrlPercent},
        {"base64", TextEncodingKind::Base64},      {"BASE64", TextEncodingKind::Base64},
        {"base-64", TextEncodingKind::UrlPercent},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(textEncodingKindFromName(name), kind) << name;
    }
}

TEST(TextEncodingKind, EncodeAndDecodeFollowTheKind) {
    EXPECT_EQ(encodeText("a b~", textEncodingKindFromName("url")), "a+b%7E");
    EXPECT_EQ(encodeText("a b", textEncodingKindFromName("percent")), "a%20b");
    EXPECT_EQ(encodeText("a b", textEncodingKindFromName("URL+")), "a+b");
    EXPECT_EQ(encodeText("ab", textEncodingKindFromName("base64")), "YWI=");
    EXPECT_EQ(decodeText("a+b%41%4", textEncodingKindFromName("url")), "a bA%4");
    EXPECT_EQ(decodeText("a+b", textEncodingKindFromName("form")), "a+b");
    EXPECT_EQ(decodeText("YWI=", textEncodingKindFromName("Base64")), "ab");
}

}  // namespace
