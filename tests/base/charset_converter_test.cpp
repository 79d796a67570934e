#include "base/charset_converter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/charset.h"

namespace {

// U+65E5 U+672C (two kanji), then backslash, tilde and U+2460 CIRCLED DIGIT ONE,
// which CP932 has but JIS X 0208 lacks.
const std::string kKanji = "\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kCircledOne = "\xE2\x91\xA0";

struct RoundTrip {
    const char* charset;
    std::string utf8;
    std::string encoded;
};

TEST(CharsetConversion, RoundTripsThroughEachCharset) {
    const RoundTrip cases[] = {
        {"CP932", "a\\b~c", "a\\b~c"},  // not yen sign or overline as in plain Shift_JIS
        {"Shift_JIS", kKanji + "\\~", "\x93\xFA\x96\x7B\\~"},
        {"sjis", kCircledOne, "\x87\x40"},
        {"EUC-JP", kKanji + "x",
         "\xC6\xFC\xCB\xDC"
         "x"},
        // A text that ends in a double-byte run keeps its closing escape.
        {"ISO-2022-JP", "a" + kKanji, "a\x1B$BF|K\\\x1B(B"},
        {"ISO-2022-JP", kKanji + "b", "\x1B$BF|K\\\x1B(Bb"},
        {"UTF-8", kKanji, kKanji},
        {"GB18030", "\xE4\xB8\xAD", "\xD6\xD0"},
        {"big5", "\xE4\xB8\xAD", "\xA4\xA4"},
        {"euc-kr", "\xED\x95\x9C", "\xC7\xD1"},
        {"gbk", "", ""},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.charset);
        std::string encoded;
        ASSERT_TRUE(convertEncodingVM(c.utf8, "UTF-8", c.charset, encoded));
        EXPECT_EQ(encoded, c.encoded);
        std::string decoded = "stale";
        ASSERT_TRUE(convertEncodingVM(encoded, c.charset, "utf-8", decoded));
        EXPECT_EQ(decoded, c.utf8);
    }
}

TEST(CharsetConversion, FailureLeavesOutputUntouched) {
    struct Failure {
        const char* what;
        std::string input;
        const char* from;
        const char* to;
    };
    const Failure cases[] = {
        {"invalid CP932 lead and trail", "ok\x81\x20", "CP932", "UTF-8"},
        {"CP932 cut off after a lead byte", "ok\x82", "CP932", "UTF-8"},
        {"invalid UTF-8", "\xC3\x28", "UTF-8", "CP932"},
        {"UTF-8 cut off", "\xE6\x97", "UTF-8", "EUC-JP"},
        {"circled one has no EUC-JP form", kCircledOne, "UTF-8", "EUC-JP"},
        {"circled one has no ISO-2022-JP form", kCircledOne, "UTF-8", "ISO-2022-JP"},
        {"unknown source name", "abc", "latin1", "UTF-8"},
        {"unknown target name", "abc", "UTF-8", "AUTO"},
        {"empty name", "abc", "", "UTF-8"},
    };
    for (const Failure& c : cases) {
        std::string output = "kept";
        EXPECT_FALSE(convertEncodingVM(c.input, c.from, c.to, output)) << c.what;
        EXPECT_EQ(output, "kept") << c.what;
    }
}

TEST(CharsetConversion, LongTextCrossesManyOutputChunks) {
    // Each kanji grows from two bytes to three, so the output passes the
    // converter's 64 KiB chunk many times, with sequences cut at its edge.
    std::string cp932;
    std::string utf8;
    for (int i = 0; i < 100000; ++i) {
        cp932 +=
            "\x93\xFA"
            "a";
        utf8 +=
            "\xE6\x97\xA5"
            "a";
    }
    std::string out;
    ASSERT_TRUE(convertEncodingVM(cp932, "CP932", "UTF-8", out));
    EXPECT_EQ(out, utf8);

    std::string iso;
    ASSERT_TRUE(convertEncodingVM(utf8, "UTF-8", "ISO-2022-JP", iso));
    std::string back;
    ASSERT_TRUE(convertEncodingVM(iso, "ISO-2022-JP", "UTF-8", back));
    EXPECT_EQ(back, utf8);
}

TEST(CharsetConverter, OpenRefusesUnknownNamesWithEinval) {
    errno = 0;
    EXPECT_FALSE(CharsetConverter::open("UTF-8", "no such charset").has_value());
    EXPECT_EQ(errno, EINVAL);
}

TEST(CharsetConverter, ReusableAfterFailureAndAcrossTexts) {
    std::optional<CharsetConverter> converter = CharsetConverter::open("UTF-8", "ISO-2022-JP");
    ASSERT_TRUE(converter.has_value());
    // A failure part-way into a double-byte run must not leak its shift
    // state into the next text.
    EXPECT_FALSE(converter->convert(kKanji + kCircledOne).has_value());
    EXPECT_EQ(converter->convert("ab"), "ab");
    EXPECT_EQ(converter->convert(kKanji), "\x1B$BF|K\\\x1B(B");

    CharsetConverter moved = std::move(*converter);
    EXPECT_EQ(moved.convert("z"), "z");
}

}  // namespace
