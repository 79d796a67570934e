/*
 * Checks splitText on a table of text, delimiter and maximum field count, comparing both the
 * fields produced and the endedEarly flag.
 */
#include "builtins/text_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

// A maximum of zero or below means no limit, and 1 acts like 2. When the maximum is reached while
// a delimiter remains, the last field keeps the rest and endedEarly is set. An empty delimiter
// splits into single characters and simply stops at the maximum.
TEST(TextSplit, FieldsAndTheEarlyEnd) {
    struct Case {
        const char* text;
        const char* delimiter;
        int64_t maximum;
        Fields fields;
        bool endedEarly;
    };
    const Case cases[] = {
        {"a,b,c,d", ",", 0, {"a", "b", "c", "d"}, false},
        {"a,b,c,d", ",", 1, {"a", "b,c,d"}, true},
        {"a,b,c,d", ",", 2, {"a", "b,c,d"}, true},
        {"a,b,c,d", ",", 3, {"a", "b", "c,d"}, true},
        {"a,b,c,d", ",", 4, {"a", "b", "c", "d"}, true},  // the last delimiter ends it
        {"a,b,c,d", ",", 5, {"a", "b", "c", "d"}, false},
        {"a,b", ",", -3, {"a", "b"}, false},
        {"", ",", 0, {""}, false},
        {"a,", ",", 0, {"a", ""}, false},
        {"a,", ",", 2, {"a", ""}, true},
        {"abc", ",", 2, {"abc"}, false},
        {"x--y--", "--", 0, {"x", "y", ""}, false},
        {"abcd", "", 0, {"a", "b", "c", "d"}, false},
        {"abcd", "", 2, {"a", "b"}, false},
        {"", "", 0, {}, false},
    };
    // Text and maximum are streamed on failure because several rows share the same text.
    for (const Case& c : cases) {
        const SplitText split = splitText(c.text, c.delimiter, c.maximum);
        EXPECT_EQ(split.fields, c.fields) << c.text << " " << c.maximum;
        EXPECT_EQ(split.endedEarly, c.endedEarly) << c.text << " " << c.maximum;
    }
}

}  // namespace
