// SPLIT's cutting of a text into fields, with its limit on the count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SplitText {
    std::vector<std::string> fields;
    // The limit was reached with text left, which became the last field whole.
    bool endedEarly = false;
};

// An empty delimiter makes every byte a field (at most `maximum` of them
// when it is above 0). Otherwise the text is cut at every occurrence, empty
// fields kept; with `maximum` above 0, once maximum - 1 delimiters (at least
// one) have been consumed the rest of the text is the last field. An empty
// text with a delimiter gives one empty field.
SplitText splitText(std::string_view text, std::string_view delimiter, int64_t maximum);
