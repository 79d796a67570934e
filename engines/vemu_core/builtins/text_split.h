// SPLIT's cutting of a text into fields, with its limit on the count.
#pragma once

#include <cstdint>
#include <functional>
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
// text with a delimiter gives one empty field. Before each further cut it
// asks `mayContinue` (when given); once that says no, the rest of the text
// is the last field (nothing more with an empty delimiter).
SplitText splitText(std::string_view text, std::string_view delimiter, int64_t maximum,
                    const std::function<bool()>& mayContinue = {});
