/*
 * Tests parseBoundedJson and readBoundedJson against nlohmann::json. Under default JsonReadRules,
 * texts without zero bytes must give the same value or error message as json::parse. A zero byte
 * anywhere in the text is refused. Nesting past kMaxJsonNesting throws JsonNestingError however
 * deep the text goes. Other rules allow trailing text and comments, discard too-deep parts or set
 * tighter limits. Helpers build nested arrays and turn either parser's outcome into one comparable
 * string.
 */
#include "base/bounded_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using tavra::base::JsonNestingError;
using tavra::base::JsonReadRules;
using tavra::base::kMaxJsonNesting;
using tavra::base::parseBoundedJson;

std::string nestedArrays(size_t depth, const std::string& inside = "") {
    // For depth 3 and inside "1" this gives "[[[1]]]", with the innermost value inside depth
    // arrays.
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

// What the JSON library itself makes of the text: the value's compact text
// or the error message.
std::string libraryOutcome(const std::string& text) {
    try {
        // Reducing both outcomes to dump() or what() text lets one EXPECT_EQ compare the value and
        // the exact error wording together.
        return json::parse(text).dump();
    } catch (const json::exception& e) {
        return e.what();
    }
}

std::string boundedOutcome(const std::string& text) {
    try {
        return parseBoundedJson(text).dump();
    } catch (const json::exception& e) {
        return e.what();
    }
}

TEST(BoundedJson, AgreesWithTheLibraryOnEveryTextWithoutZeroBytes) {
    // The list mixes valid texts, including duplicate keys, a byte order mark and large numbers,
    // with broken ones such as empty, truncated and trailing text, and a comment, which default
    // rules do not allow.
    const std::vector<std::string> texts = {
        R"({"cmd":"load","dic":["a","b"],"n":-1,"u":18446744073709551615,"r":1.5e3})",
        R"({"a":1,"a":2})",
        R"([null,true,false,"\u00e9\ud83d\ude00",{}])",
        "\xEF\xBB\xBF{}",
        "  {\"x\":[1,[2,[3]]]}\r",
        "",
        "   \t",
        "hello",
        R"({"cmd":"load")",
        R"({} x)",
        R"({"a":1,})",
        "{\"cmd\":\"\xC3\"}",
        "\xFF\xFE{",
        "42",
        "1e999",
        R"("unterminated)",
        "/* comment */ {}",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(boundedOutcome(text), libraryOutcome(text)) << text;
}

TEST(BoundedJson, AZeroByteOutsideAStringIsAnInvalidCharacter) {
    const std::vector<std::string> texts = {
        std::string("{}\0", 3), std::string("{\"cmd\":\"unload\"}\0{\"x\":1}", 25),
        std::string("42\0", 3), std::string("{\"a\":\0}", 7),
        std::string("\0", 1),
    };
    for (const std::string& text : texts) {
        // json(text).dump() prints the text with its zero byte escaped, so a failing case can be
        // read in the output.
        EXPECT_THROW(parseBoundedJson(text), json::parse_error) << json(text).dump();
    }
    try {
        parseBoundedJson(std::string("{} \0", 4));
        FAIL() << "accepted";
    } catch (const json::parse_error& e) {
        // The message shows the zero byte as <U+0000> after the characters read before it, the
        // same form the library uses for a stray character.
        EXPECT_NE(std::string(e.what()).find(
                      "invalid literal; last read: '{} <U+0000>'; expected end of input"),
                  std::string::npos)
            << e.what();
    }
}

TEST(BoundedJson, AZeroByteInsideAStringIsAnUnescapedControlCharacter) {
    const std::string text("{\"a\":\"x\0\"}", 10);
    EXPECT_EQ(boundedOutcome(text), libraryOutcome(text));
    // Inside a string the zero byte falls under the library's own control-character rule, so the
    // bounded reader must report that same message.
    EXPECT_NE(boundedOutcome(text).find("U+0000 (NUL) must be escaped"), std::string::npos);
    // Escapes and quotes inside strings do not confuse where a string ends.
    const std::string escaped = R"({"a":"q\"\\","b":"\u0000"})";
    EXPECT_EQ(boundedOutcome(escaped), libraryOutcome(escaped));
}

// One rule wherever the byte stands, comments and quotes inside them
// included; the same texts without the byte still read.
TEST(BoundedJson, AZeroByteAnywhereInTheTextRefusesIt) {
    const std::string nul(1, '\0');
    struct Case {
        const char* where;
        std::string text;
        // What the text reads as once the byte is gone (nothing: it is
        // refused then too).
        std::optional<json> withoutTheByte;
    };
    // Each case runs with and without comments allowed and must be refused both ways; with the
    // byte erased it must read as withoutTheByte or, when that is empty, still fail.
    const std::vector<Case> cases = {
        {"before the value", nul + "[1]", json({1})},
        {"between elements", "[1," + nul + "2]", json({1, 2})},
        {"right after a number", "1" + nul, json(1)},
        {"right after the value", "[1]" + nul, json({1})},
        {"after the value, then text", "[1]" + nul + "x", std::nullopt},
        {"inside a string", "[\"a" + nul + "b\"]", json({"ab"})},
        {"inside a block comment", "[1] /*" + nul + "*/", json({1})},
        {"inside a line comment", "[1] //" + nul + "\n", json({1})},
        {"inside a line comment before the value", "//" + nul + "\n[1]", json({1})},
        {"after a block comment holding a quote", "/*\"*/[1]" + nul + "x", std::nullopt},
        {"after a line comment holding a quote", "// \"\n[1]" + nul + "x", std::nullopt},
        {"in a string after a comment holding a quote", "/*\"*/[\"" + nul + "\"]",
         json({""})},
        {"after a quote in a comment, before the value", "/*\"*/" + nul + "[1]", json({1})},
    };
    const JsonReadRules comments{.allowComments = true};
    for (const Case& c : cases) {
        EXPECT_THROW(parseBoundedJson(c.text, comments), json::parse_error) << c.where;
        EXPECT_THROW(parseBoundedJson(c.text), json::parse_error) << c.where;
        std::string without = c.text;
        // Every case text holds exactly one zero byte, so find never returns npos here.
        without.erase(without.find('\0'), 1);
        if (c.withoutTheByte) {
            EXPECT_EQ(parseBoundedJson(without, comments), *c.withoutTheByte) << c.where;
        } else {
            EXPECT_THROW(parseBoundedJson(without, comments), json::parse_error) << c.where;
        }
    }
    // Where the library would not refuse it, the error names the byte.
    try {
        parseBoundedJson("[1] /*" + nul + "*/", comments);
        FAIL() << "accepted";
    } catch (const json::parse_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "[json.exception.parse_error.101] parse error at byte 7: "
                  "zero byte in the JSON text");
        EXPECT_EQ(e.byte, 7u);
    }
}

// Text after the value is not read when trailing text is allowed; before its
// end a zero byte still refuses the text.
TEST(BoundedJson, WithTrailingTextOnlyAZeroByteBeforeTheValuesEndRefusesIt) {
    const std::string nul(1, '\0');
    const JsonReadRules trailing{.allowTrailingText = true, .allowComments = true};
    // With trailing text allowed, reading stops after 42, so the zero byte and x that follow are
    // never examined.
    EXPECT_EQ(parseBoundedJson("42" + nul + "x", trailing), json(42));
    EXPECT_EQ(parseBoundedJson("/*\"*/42" + nul, trailing), json(42));
    EXPECT_EQ(parseBoundedJson("[1] /*" + nul + "*/", trailing), json({1}));
    // These zero bytes lie in comments before the value or between elements, so they are read and
    // refused.
    EXPECT_THROW(parseBoundedJson("/*" + nul + "*/ [1]", trailing), json::parse_error);
    EXPECT_THROW(parseBoundedJson("// " + nul + "\n42", trailing), json::parse_error);
    EXPECT_THROW(parseBoundedJson("[1, /*" + nul + "*/ 2]", trailing), json::parse_error);
}

TEST(BoundedJson, TrailingTextIsIgnoredOnlyWhenAllowed) {
    const JsonReadRules stream{.allowTrailingText = true};
    EXPECT_EQ(parseBoundedJson("{\"a\":1} trailing [[[", stream), json({{"a", 1}}));
    // The object takes 7 of the 9 bytes; the zero byte and x come after the value's end.
    EXPECT_EQ(parseBoundedJson(std::string("{\"a\":1}\0x", 9), stream), json({{"a", 1}}));
    EXPECT_THROW(parseBoundedJson("{\"a\":1} trailing"), json::parse_error);
    // An empty text holds no value, which stays an error even when trailing text is allowed.
    EXPECT_THROW(parseBoundedJson("", stream), json::parse_error);
}

TEST(BoundedJson, NestingUpToTheLimitIsAccepted) {
    json value = parseBoundedJson(nestedArrays(kMaxJsonNesting, "1"));
    for (size_t level = 0; level < kMaxJsonNesting; ++level) {
        ASSERT_TRUE(value.is_array());
        ASSERT_EQ(value.size(), 1u);
        // Moving the element out first avoids assigning value from one of its own elements.
        json inner = std::move(value[0]);
        value = std::move(inner);
    }
    EXPECT_EQ(value, json(1));
    // The object and the array inside it count as two levels.
    const std::string mixed = std::string(kMaxJsonNesting - 2, '[') + "{\"k\":[]}" +
                              std::string(kMaxJsonNesting - 2, ']');
    EXPECT_NO_THROW(parseBoundedJson(mixed));
    EXPECT_THROW(parseBoundedJson("[" + mixed + "]"), JsonNestingError);
}

TEST(BoundedJson, DeeperNestingIsRefusedAtAnySize) {
    EXPECT_THROW(parseBoundedJson(nestedArrays(kMaxJsonNesting + 1)), JsonNestingError);
    // The refusal must hold at depths of millions; the second text leaves every array unclosed
    // inside an object, so it is refused before any closing bracket exists.
    for (size_t depth : {size_t{100000}, size_t{1000000}, size_t{10000000}}) {
        EXPECT_THROW(parseBoundedJson(nestedArrays(depth)), JsonNestingError) << depth;
        const std::string objects = "{\"ref\":" + std::string(depth, '[');
        EXPECT_THROW(parseBoundedJson(objects), JsonNestingError) << depth;
    }
}

TEST(BoundedJson, ATooDeepPartCanBeDiscardedAloneAndTheRestKept) {
    const JsonReadRules discard{.discardTooDeep = true};
    for (size_t depth : {kMaxJsonNesting, size_t{100000}, size_t{1000000}, size_t{10000000}}) {
        // The deep part sits between two ordinary members, and both must survive its discarding.
        const std::string text =
            "{\"a\":{\"t\":\"s\",\"v\":\"x\"},\"deep\":" + nestedArrays(depth, "{\"k\":1}") +
            ",\"z\":[1,2]}";
        const json value = parseBoundedJson(text, discard);
        ASSERT_TRUE(value.is_object()) << depth;
        EXPECT_EQ(value.at("a"), json({{"t", "s"}, {"v", "x"}}));
        EXPECT_EQ(value.at("z"), json({1, 2}));
        const json* level = &value.at("deep");
        // The enclosing object is level one, so kMaxJsonNesting - 1 arrays are kept and the next
        // becomes a discarded value; built starts at 1 and rises once per kept array, ending at
        // kMaxJsonNesting even when depth equals the limit.
        size_t built = 1;
        while (level->is_array()) {
            level = &level->at(0);
            ++built;
        }
        EXPECT_TRUE(level->is_discarded()) << depth;
        EXPECT_EQ(built, kMaxJsonNesting) << depth;
    }
}

TEST(BoundedJson, AReaderMayBoundContainersAndContentMoreTightly) {
    // Three containers may nest, but only two may enclose a key or a scalar.
    const JsonReadRules tight{.maxNesting = 3, .maxContentNesting = 2};
    EXPECT_EQ(parseBoundedJson("[[[]]]", tight), json::parse("[[[]]]"));
    EXPECT_EQ(parseBoundedJson("[{\"k\":[]}]", tight), json::parse("[{\"k\":[]}]"));
    for (const char* deep :
         {"[[[[]]]]", "[[[1]]]", "[[{\"k\":1}]]", "[[{}], [[\"x\"]]]", "[{\"k\":[1]}]"})
        EXPECT_THROW(parseBoundedJson(deep, tight), JsonNestingError) << deep;
    // Discarding concerns containers only.
    const JsonReadRules discard{.discardTooDeep = true, .maxNesting = 3, .maxContentNesting = 2};
    // The fourth array exceeds maxNesting and is discarded, whereas a scalar inside three arrays
    // breaks the content limit, which discarding does not cover.
    EXPECT_TRUE(parseBoundedJson("[[[[1]]]]", discard)[0][0][0].is_discarded());
    EXPECT_THROW(parseBoundedJson("[[[1]]]", discard), JsonNestingError);
}

TEST(BoundedJson, CommentsAreWhiteSpaceOnlyWhenAllowed) {
    const std::string text = "/* lead */ [1, // one\n 2] // end";
    EXPECT_EQ(parseBoundedJson(text, {.allowComments = true}), json({1, 2}));
    EXPECT_THROW(parseBoundedJson(text), json::parse_error);
}

// A reader of its own hears every event of an accepted text, and nothing of
// one that is too deep before the refusal.
struct EventCounter {
    // Each handler counts and returns true, since ++n > 0 holds for these counts, and the library
    // stops the parse when a handler returns false.
    int scalars = 0, keys = 0, opened = 0, closed = 0;
    bool null() { return ++scalars > 0; }
    bool boolean(bool) { return ++scalars > 0; }
    bool number_integer(json::number_integer_t) { return ++scalars > 0; }
    bool number_unsigned(json::number_unsigned_t) { return ++scalars > 0; }
    bool number_float(json::number_float_t, const std::string&) { return ++scalars > 0; }
    bool string(std::string&) { return ++scalars > 0; }
    bool binary(json::binary_t&) { return ++scalars > 0; }
    bool key(std::string&) { return ++keys > 0; }
    bool start_object(std::size_t) { return ++opened > 0; }
    bool start_array(std::size_t) { return ++opened > 0; }
    bool end_object() { return ++closed > 0; }
    bool end_array() { return ++closed > 0; }
};

TEST(BoundedJson, AReaderOfItsOwnGetsTheEventsUnderTheSameRules) {
    EventCounter events;
    // Scalars are 1, "x" and null; keys are a and b; containers are the outer object, the array
    // and the empty object.
    tavra::base::readBoundedJson(R"({"a":[1,"x",null],"b":{}})", events, {});
    EXPECT_EQ(events.scalars, 3);
    EXPECT_EQ(events.keys, 2);
    EXPECT_EQ(events.opened, 3);
    EXPECT_EQ(events.closed, 3);
    // Without a place for a discarded part, a too deep one refuses the text.
    EventCounter deep;
    EXPECT_THROW(tavra::base::readBoundedJson(nestedArrays(kMaxJsonNesting + 1), deep,
                                              {.discardTooDeep = true}),
                 JsonNestingError);
    // The reader sees exactly kMaxJsonNesting array starts and no ends before the refusal, since
    // discardTooDeep cannot help without a place for the discarded part.
    EXPECT_EQ(deep.opened, static_cast<int>(kMaxJsonNesting));
    EXPECT_EQ(deep.closed, 0);
}

TEST(BoundedJson, ErrorsInsideADiscardedPartStillFailTheText) {
    const JsonReadRules discard{.discardTooDeep = true};
    // The stray x lies inside the part that would be discarded, yet it still fails the whole text
    // with a parse_error.
    EXPECT_THROW(parseBoundedJson(std::string(kMaxJsonNesting + 5, '[') + "x", discard),
                 json::parse_error);
}

}  // namespace
