// SPLIT's cutting of a text into fields.
#include "builtins/text_split.h"

SplitText splitText(std::string_view text, std::string_view delimiter, int64_t maximum,
                    const std::function<bool()>& mayContinue) {
    SplitText out;
    // Asked between cuts only: the first field is always made.
    const auto stop = [&] { return !out.fields.empty() && mayContinue && !mayContinue(); };
    if (delimiter.empty()) {
        for (char c : text) {
            if (maximum > 0 && static_cast<int64_t>(out.fields.size()) >= maximum) break;
            if (stop()) break;
            out.fields.emplace_back(1, c);
        }
        return out;
    }
    size_t from = 0;
    int64_t consumed = 0;
    // The stop check sits in the loop condition, so it is asked only before a cut; once it says
    // no, the text not yet cut becomes the last field below.
    for (size_t at = text.find(delimiter); at != std::string_view::npos && !stop();
         at = text.find(delimiter, from)) {
        out.fields.emplace_back(text.substr(from, at - from));
        from = at + delimiter.size();
        ++consumed;
        // With maximum 3, "a,b,c,d" stops after two delimiters and gives a, b and "c,d"; with
        // maximum 1 the test already holds after the first cut, giving a and "b,c".
        if (maximum > 0 && consumed >= maximum - 1) {
            out.endedEarly = true;
            break;
        }
    }
    out.fields.emplace_back(text.substr(from));
    return out;
}
